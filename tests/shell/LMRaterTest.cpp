/*
 * Checks when the rating prompt becomes due. LMRater counts launches and significant uses into the
 * usage data, and ratingConditionsHaveBeenMet weighs those counts and dates against the settings
 * currently installed in a slot. The tests share three pieces of state: the home with the stored
 * counts, the installed settings and the fixed current time. Nested installs, homes and fixed
 * times take over for their scope and give way to the previous ones at its end.
 */
#include "shell/LMRater.h"

#include <gtest/gtest.h>

#include "platform/base/Date.h"
#include "platform/base/Json.h"
#include "platform/base/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace {

using shell::LMRater;
using shell::LMRaterSettings;
using shell::UsageDataManager;

// The app's own settings: due after more than three launches or two exports, reminding a day later.
LMRaterSettings appSettings()
{
    LMRaterSettings settings;
    settings.usesUntilPrompt = 3;
    settings.significantUsesUntilPrompt = 2;
    settings.daysBeforeReminding = 1;
    return settings;
}

class LMRaterTest : public testing::Test {
protected:
    LMRaterTest()
    {
        usage.reset();
        usage.userDefaults->set(UsageDataManager::kTrackingVersion, "");
    }
    // This body runs before the members are destroyed, so the reset still happens inside this
    // test's home.
    ~LMRaterTest() override { usage.reset(); }

    testing_support::TempHome home;
    base::Installed<LMRaterSettings>::Registration settings = LMRater::settingsSlot().install(appSettings());
    base::ScopedFixedNow fixedNow { base::Date(1'700'000'000) };
    UsageDataManager& usage = UsageDataManager::shared();
};

TEST_F(LMRaterTest, DueAfterMoreThanThreeLaunchesOrTwoExports)
{
    // The count has to pass the threshold, not just reach it: with 3 set, launches one to three
    // stay quiet and the fourth makes the prompt due.
    for (int launch = 1; launch <= 3; ++launch) {
        LMRater::appLaunched("1.0");
        EXPECT_FALSE(usage.ratingConditionsHaveBeenMet()) << launch;
    }
    LMRater::appLaunched("1.0");
    EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());

    // Clears the four launches, so that what follows depends on the exports alone: counts 1 and 2
    // do not pass the threshold of 2, count 3 does.
    usage.reset();
    LMRater::incrementSignificantUsageCount();
    LMRater::incrementSignificantUsageCount();
    EXPECT_FALSE(usage.ratingConditionsHaveBeenMet());
    LMRater::incrementSignificantUsageCount();
    EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());

    // Rated or declined: never again, until a new version.
    usage.userDefaults->set(UsageDataManager::kRateDone, true);
    EXPECT_FALSE(usage.ratingConditionsHaveBeenMet());
    // Debug mode outweighs even the done mark, but the mark stays stored and decides again once
    // these settings are gone.
    LMRaterSettings debug = appSettings();
    debug.debugMode = true;
    {
        auto debugging = LMRater::settingsSlot().install(debug);
        EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());
    }
    EXPECT_FALSE(usage.ratingConditionsHaveBeenMet()) << "the app's settings are back";
}

TEST_F(LMRaterTest, ThresholdsChangedThroughTheRaterLastAsLongAsTheirSettings)
{
    {
        // The setters below change these installed settings and not the fixture's, which is why
        // the old values are back after the block.
        auto own = LMRater::settingsSlot().install(LMRaterSettings {});
        // -1 turns a threshold off, so the two launches below do not count towards the prompt
        // until 1 is set; then 2 is more than 1.
        EXPECT_EQ(LMRater::usesUntilPrompt(), -1);
        LMRater::appLaunched("1.0");
        LMRater::appLaunched("1.0");
        EXPECT_FALSE(usage.ratingConditionsHaveBeenMet());
        LMRater::setUsesUntilPrompt(1);
        EXPECT_EQ(LMRater::usesUntilPrompt(), 1);
        EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());

        // usesUntilPrompt is still 1, so the launch count has to go back to zero before another
        // threshold can be tested alone.
        usage.reset();
        LMRater::setSignificantUsesUntilPrompt(0);
        EXPECT_EQ(LMRater::significantUsesUntilPrompt(), 0);
        LMRater::incrementSignificantUsageCount();
        EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());

        usage.reset();
        LMRater::setDaysUntilPrompt(0);
        EXPECT_EQ(LMRater::daysUntilPrompt(), 0);
        EXPECT_TRUE(usage.ratingConditionsHaveBeenMet()) << "zero days: due at once";

        // Zero days alone would make the prompt due, as just seen; a pending reminder takes
        // precedence over that.
        usage.userDefaults->set(UsageDataManager::kReminderRequestDate, base::Date::now().secondsSince1970());
        LMRater::setDaysBeforeReminding(-1);
        EXPECT_FALSE(usage.ratingConditionsHaveBeenMet()) << "a reminder without days never comes due";
        LMRater::setDebugMode(true);
        EXPECT_TRUE(LMRater::debugMode());
        EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());
    }
    // The app's settings are in force again, untouched.
    EXPECT_EQ(LMRater::usesUntilPrompt(), 3);
    EXPECT_EQ(LMRater::daysUntilPrompt(), -1);
    EXPECT_FALSE(LMRater::debugMode());
}

TEST_F(LMRaterTest, ANewVersionStartsTheCountersAgain)
{
    for (int launch = 0; launch < 4; ++launch)
        LMRater::appLaunched("1.0");
    usage.userDefaults->set(UsageDataManager::kRateDone, true);
    LMRater::incrementSignificantUsageCount();
    // The version change clears the done mark and both counts, and then this launch is counted:
    // the use count is 1, not 0.
    LMRater::appLaunched("1.1");
    EXPECT_FALSE(LMRater::isRateDone());
    EXPECT_EQ(1, usage.userDefaults->integer(UsageDataManager::kUseCount));
    EXPECT_EQ(0, usage.userDefaults->integer(UsageDataManager::kSignificantEventCount));
    EXPECT_EQ("1.1", usage.userDefaults->string(UsageDataManager::kTrackingVersion));
    // What the file holds, as the next launch reads it.
    auto stored = base::readJsonFile(usage.userDefaults->filePath());
    ASSERT_TRUE(stored.hasValue());
    EXPECT_EQ(1, stored.value().value(UsageDataManager::kUseCount, -1));
    EXPECT_EQ("1.1", stored.value().value(UsageDataManager::kTrackingVersion, std::string()));
    // Later launches of the version count on from there.
    LMRater::appLaunched("1.1");
    EXPECT_EQ(2, usage.userDefaults->integer(UsageDataManager::kUseCount));
}

TEST_F(LMRaterTest, EachHomeKeepsItsOwnCounts)
{
    for (int launch = 0; launch < 4; ++launch)
        LMRater::appLaunched("1.0");
    ASSERT_TRUE(UsageDataManager::shared().ratingConditionsHaveBeenMet());
    {
        // Launches counted in one home do not make the prompt due in the next one.
        testing_support::TempHome other;
        LMRater::appLaunched("1.0");
        EXPECT_EQ(1, UsageDataManager::shared().userDefaults->integer(UsageDataManager::kUseCount));
        EXPECT_FALSE(UsageDataManager::shared().ratingConditionsHaveBeenMet());
    }
    EXPECT_EQ(4, UsageDataManager::shared().userDefaults->integer(UsageDataManager::kUseCount));
}

TEST_F(LMRaterTest, AReminderWaitsItsDaysAndHidesTheOtherThresholds)
{
    for (int launch = 0; launch < 4; ++launch)
        LMRater::appLaunched("1.0");
    // Four launches would make the prompt due, but the reminder date hides them. It equals the
    // fixed current time, so no part of the day has passed yet.
    usage.userDefaults->set(UsageDataManager::kReminderRequestDate, 1'700'000'000.0);
    EXPECT_FALSE(usage.ratingConditionsHaveBeenMet());
    {
        base::ScopedFixedNow later(base::Date(1'700'000'000 + 86'399));
        EXPECT_FALSE(usage.ratingConditionsHaveBeenMet());
    }
    // Exactly 86,400 seconds count as a day passed, whereas the use counts have to exceed their
    // limits.
    base::ScopedFixedNow dayLater(base::Date(1'700'000'000 + 86'400));
    EXPECT_TRUE(usage.ratingConditionsHaveBeenMet());
}

TEST_F(LMRaterTest, Texts)
{
    LMRaterSettings named = appSettings();
    named.appName = "Vantor";
    auto naming = LMRater::settingsSlot().install(named);
    // The app name fills %@ in the fallback text; a custom text is returned with its %@ untouched.
    EXPECT_EQ("Rate Vantor", LMRater::localizedText(std::nullopt, "Rate %@"));
    EXPECT_EQ("No, Thanks", LMRater::localizedText(std::nullopt, "No, Thanks"));
    EXPECT_EQ("Custom %@", LMRater::localizedText("Custom %@", "Rate %@"));
}

} // namespace
