/*
 * Decides when the user is asked to rate the app, and shows the alert that asks. Launches and
 * significant events raise counters in the user defaults; a check holds those counters and the
 * stored dates against the installed settings and, when one test passes, puts the alert up. The
 * alert's buttons write back either the done flag or a reminder date, and these steer every later
 * check. Both classes share that one store, so counting must come before checking for a launch to
 * be included.
 */
#include "shell/LMRater.h"

#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "shell/AlertRequest.h"
#include "shell/AppData.h"
#include "shell/MNAppData.h"

namespace shell {

namespace {

    constexpr double kSecondsPerDay = 86'400;

    double now()
    {
        return base::Date::now().secondsSince1970();
    }

} // namespace

UsageDataManager& UsageDataManager::shared()
{
    static UsageDataManager s_shared(base::UserDefaults::standard());
    // The counts belong to the home they were made in: a process that moves to another home counts afresh there
    // rather than carrying one home's launches into the next.
    if (auto current = base::UserDefaults::standard(); current != s_shared.userDefaults)
        s_shared.countIn(std::move(current));
    return s_shared;
}

UsageDataManager::UsageDataManager(Ref<base::UserDefaults> defaults)
{
    countIn(std::move(defaults));
}

void UsageDataManager::countIn(Ref<base::UserDefaults> defaults)
{
    userDefaults = std::move(defaults);
    // Registered values only stand in for keys that have nothing stored, so earlier counts survive
    // this call and a fresh store reads as zero launches and no rating.
    userDefaults->registerDefaults({ { kFirstUseDate, 0 }, { kUseCount, 0 }, { kSignificantEventCount, 0 },
        { kRateDone, false }, { kTrackingVersion, "" }, { kReminderRequestDate, 0 } });
}

double UsageDataManager::firstUseDate()
{
    // Zero means that no date is stored: it is both the registered value and what reset() writes,
    // so the first call after a reset starts the clock again.
    double stored = userDefaults->doubleValue(kFirstUseDate);
    if (stored != 0)
        return stored;
    double first = now();
    userDefaults->set(kFirstUseDate, first);
    (void)userDefaults->synchronize();
    return first;
}

// The tests run in a fixed order: debug mode wins over everything, then a finished rating silences
// the prompt, then a pending reminder replaces the day and count tests altogether. Without a
// reminder one passing test is enough.
bool UsageDataManager::ratingConditionsHaveBeenMet()
{
    const LMRaterSettings settings = LMRater::settings();
    if (settings.debugMode)
        return true;
    if (userDefaults->boolValue(kRateDone))
        return false;
    double reminder = userDefaults->doubleValue(kReminderRequestDate);
    if (reminder == 0) {
        if (settings.daysUntilPrompt != -1) {
            // With daysUntilPrompt at 3 the prompt is due from 259200 whole seconds; 259199.8 is
            // cut to 259199 and is still too early. If no first date was stored, this call records
            // it, so the days run from this check.
            double elapsed = std::trunc(now() - firstUseDate());
            if (settings.daysUntilPrompt * kSecondsPerDay <= elapsed)
                return true;
        }
        // The comparison is strict: with a setting of 5, a count of 5 is not enough and the sixth
        // launch makes the prompt due. The significant events below are compared the same way.
        if (settings.usesUntilPrompt != -1 && settings.usesUntilPrompt < userDefaults->integer(kUseCount))
            return true;
        if (settings.significantUsesUntilPrompt == -1)
            return false;
        return settings.significantUsesUntilPrompt < userDefaults->integer(kSignificantEventCount);
    }
    // Once a reminder date is stored, -1 here keeps the prompt away until a reset clears that
    // date.
    if (settings.daysBeforeReminding == -1)
        return false;
    return settings.daysBeforeReminding * kSecondsPerDay <= std::trunc(now() - reminder);
}

void UsageDataManager::reset(std::optional<std::string> trackingVersion, std::int64_t useCount)
{
    std::vector<std::pair<std::string, base::Json>> values { { kFirstUseDate, 0 }, { kUseCount, useCount },
        { kSignificantEventCount, 0 }, { kReminderRequestDate, 0 }, { kRateDone, false } };
    // Without a version the stored one stays, so a plain reset does not look like an app update at
    // the next launch.
    if (trackingVersion)
        values.emplace_back(kTrackingVersion, *trackingVersion);
    userDefaults->setValues(std::move(values));
}

LMRater& LMRater::shared()
{
    static LMRater s_shared;
    return s_shared;
}

// The slot is a local static, made at the first call, so settings can be installed from other
// static initialisers whatever their order.
base::Installed<LMRaterSettings>& LMRater::settingsSlot()
{
    static base::Installed<LMRaterSettings> slot;
    return slot;
}

void LMRater::appLaunched(std::optional<std::string> currentVersion)
{
    auto& usage = UsageDataManager::shared();
    if (settings().resetWhenAppUpdated) {
        std::string current = currentVersion.value_or("0.0.0");
        // A changed version also clears the done flag and the reminder through reset(), so someone
        // who rated or declined an earlier version can be asked again.
        if (usage.userDefaults->string(UsageDataManager::kTrackingVersion).value_or("") != current) {
            // The counters start afresh with this launch counted: one write of the settings file, not two.
            usage.reset(current, 1);
            return;
        }
    }
    shared().incrementUsageCount();
}

void LMRater::incrementUsageCount()
{
    // The app's name is always set here, so no store lookup is needed to count.
    auto& defaults = *UsageDataManager::shared().userDefaults;
    defaults.set(UsageDataManager::kUseCount, defaults.integer(UsageDataManager::kUseCount) + 1);
    (void)defaults.synchronize();
}

void LMRater::incrementSignificantUsageCount()
{
    auto& defaults = *UsageDataManager::shared().userDefaults;
    defaults.set(
        UsageDataManager::kSignificantEventCount, defaults.integer(UsageDataManager::kSignificantEventCount) + 1);
    (void)defaults.synchronize();
}

bool LMRater::checkWithHost(ui::ViewController* host)
{
    if (!UsageDataManager::shared().ratingConditionsHaveBeenMet())
        return false;
    // The alert needs a host but the answer does not: with a null host nothing is shown and true
    // is still returned, because the prompt was due.
    shared().showRatingAlert(host, false);
    return true;
}

bool LMRater::checkOnFrontScreen()
{
    auto* window = ui::Application::shared().keyWindow();
    ui::ViewController* front = window ? window->rootViewController() : nullptr;
    // Follows the chain of presented controllers to its end, since the alert has to be presented
    // by the one on top. Without a key window the result is null.
    while (front && front->presentedViewController())
        front = front->presentedViewController();
    return checkWithHost(front);
}

bool LMRater::isRateDone()
{
    return UsageDataManager::shared().userDefaults->boolValue(UsageDataManager::kRateDone);
}

void LMRater::rateAppWithHost(ui::ViewController* host)
{
    base::log("[LMRater] Trying to show review request dialog.");
    if (!openReviewPage() && settings().appID)
        presentAlertController(host, MNAppData::storePageMissingAlert("Rating the app"));
    // The flag is set whether or not a page opened, so later checks stay quiet until a reset,
    // debug mode aside.
    auto& defaults = *UsageDataManager::shared().userDefaults;
    defaults.set(UsageDataManager::kRateDone, true);
    (void)defaults.synchronize();
}

std::string LMRater::localizedText(const std::optional<std::string>& custom, const std::string& key)
{
    // A custom text is returned untouched, so a "%@" inside it is not filled in.
    if (custom)
        return *custom;
    // The strings table of the prompt; a key without an entry is its own text.
    std::string text = key == "Rater.title"
        ? "If you enjoy using %@, would you mind taking a moment to rate it? Thanks for your support!"
        : key;
    // Only the first "%@" is replaced: "Rate %@" becomes "Rate App" when no app name is set.
    if (auto at = text.find("%@"); at != std::string::npos)
        text.replace(at, 2, settings().appName.value_or("App"));
    return text;
}

bool LMRater::openReviewPage()
{
    // No store app on this platform: the product page opens in the browser.
    return settings().appID && AppData::shared().appStoreURL(settings().appID);
}

void LMRater::showRatingAlert(ui::ViewController* host, bool)
{
    base::log("[LMRater] Trying to show review request dialog.");
    if (!host)
        return;
    // The buttons hold their own reference to this store, so an answer lands in the one the alert
    // was raised for even if shared() has since moved to another home.
    auto defaults = UsageDataManager::shared().userDefaults;
    auto markDone = [defaults] {
        defaults->set(UsageDataManager::kRateDone, true);
        (void)defaults->synchronize();
    };
    AlertRequest alert;
    alert.title = localizedText(settings().alertTitle, "Rate %@");
    alert.message = localizedText(settings().alertMessage, "Rater.title");
    // The host is held weakly because the alert's action may outlive the screen; it is looked up
    // again only when the button is pressed.
    alert.actions.push_back({ localizedText(settings().alertRateTitle, "Rate %@"), AlertRequest::Action::Style::Default,
        [markDone, weakHost = base::weakSelf(host)] {
            if (!openReviewPage() && settings().appID)
                presentAlertController(weakHost.lock().get(), MNAppData::storePageMissingAlert("Rating the app"));
            markDone();
        } });
    if (settings().showLaterButton) {
        alert.actions.push_back({ localizedText(settings().alertRateLaterTitle, "Remind me later"),
            AlertRequest::Action::Style::Default, [defaults] {
                // A date other than zero moves later checks to the reminder branch, where only
                // daysBeforeReminding counts.
                defaults->set(UsageDataManager::kReminderRequestDate, now());
                (void)defaults->synchronize();
            } });
    }
    // Declining writes the same flag as rating, so isRateDone() is true after either.
    alert.actions.push_back(
        { localizedText(settings().alertCancelTitle, "No, Thanks"), AlertRequest::Action::Style::Cancel, markDone });
    presentAlertController(host, std::move(alert));
}

} // namespace shell
