/*
 * Checks the pop-ups offered after a save: which one comes next, when one counts as used, and the
 * wording and form address they carry. The fixture clears the three stored flags and registers the
 * scenes first, so each test starts as for a user who has seen none of them. The order test then
 * alternates between asking for the next name and loading that pop-up, because asking alone does
 * not move the sequence on.
 */
#include "shell/screens/SavePopups.h"

#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "shell/screens/ShellScenes.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using namespace shell::screens;

class SavePopupsTest : public testing::Test {
protected:
    SavePopupsTest()
    {
        registerShellScenes();
        auto defaults = base::UserDefaults::standard();
        for (auto* key : { SavePopups::kFeedbackShown, SavePopups::kShareShown, SavePopups::kRateShown })
            defaults->removeObject(key);
    }
    ~SavePopupsTest() override { ui::Storyboard::removeAll(); }

    testing_support::TempHome home;
};

TEST_F(SavePopupsTest, EachShowsOnceInOrder)
{
    // The limit of four is one more than the three pop-ups: passes 0 to 2 each add a name and pass
    // 3 breaks on an empty answer. A pop-up that kept coming back would give a fourth entry and
    // fail the comparison, not loop for ever.
    std::vector<std::string> shown;
    for (int save = 0; save < 4; ++save) {
        auto next = SavePopups::next();
        if (!next)
            break;
        shown.push_back(*next);
        // Loading the pop-up is what marks it shown, whatever the user does with it.
        auto popup = ui::Storyboard::named("PhotoEdit")->instantiateViewController(*next);
        ASSERT_TRUE(popup);
        popup->loadViewIfNeeded();
    }
    EXPECT_EQ((std::vector<std::string> { "LMFeedbackVC", "LMShareAppPopupVC", "LMRateAppPopupVC" }), shown);
    EXPECT_FALSE(SavePopups::next());
}

TEST_F(SavePopupsTest, TextsAndFormAddress)
{
    EXPECT_EQ("https://orvane.com/forms/help-us-improve-this-app/?field8=Vantor-iOS",
        SavePopups::feedbackFormAddress("Vantor"));
    auto rate = LMPhotoEditBaseVC::instantiate<LMRateAppPopupVC>();
    rate->loadViewIfNeeded();
    EXPECT_EQ("Would you please take a minute and rate this app or write a review? It really helps us :) !",
        viewById<ui::Label>(*rate, "lblContent").text());
    auto share = LMPhotoEditBaseVC::instantiate<LMShareAppPopupVC>();
    share->loadViewIfNeeded();
    EXPECT_NE(std::string::npos, viewById<ui::Label>(*share, "lblContent").text().find("Your support is HUGE for us!"));
}

} // namespace
