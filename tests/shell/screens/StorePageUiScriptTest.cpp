// The side menu's Share App and Rate Us, the share and rate pop-ups of a save and the rating prompt, for a user
// whose store page is not set up (no "app_store_host"): each says so instead of doing nothing. Screenshots go to
// $VANTOR_SCREENSHOTS/<device> when set, else into the test home.
#include <gtest/gtest.h>

#include "platform/base/UserDefaults.h"
#include "platform/ui/screens/AlertController.h"
#include "shell/LMRater.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

using StorePageUiScriptTest = shell_ui_script_test::AppUiScriptTest;

TEST_P(StorePageUiScriptTest, ShareAndRateSayTheStorePageIsNotSetUp)
{
    struct Case {
        const char* name;
        // The lines that reach the action from where the case before left off.
        const char* road;
        const char* what;
        // The rating prompt, due, is shown first.
        bool prompt { false };
    };
    const Case cases[] = {
        { "menu-share", "tap #btnMenu\nwait 0.5\ntap \"Share App\"", "Sharing the app" },
        // The menu stays open after a share and closes after a rating.
        { "menu-rate", "tap \"Rate Us\"", "Rating the app" },
        { "share-popup", "open PhotoEdit LMShareAppPopupVC\nwait 0.5\ntap #btnAction", "Sharing the app" },
        { "rate-popup", "open PhotoEdit LMRateAppPopupVC\nwait 0.5\ntap #btnAction", "Rating the app" },
        { "rating-prompt", "tap \"Rate Vantor\"", "Rating the app", true },
    };
    // As the launch sets it.
    shell::LMRaterSettings launch;
    launch.appID = "6449031562";
    launch.appName = "Vantor";
    auto settings = shell::LMRater::settingsSlot().install(launch);
    run("wait 1.5", "home");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prompt)
            shell::LMRater::shared().showRatingAlert(window->rootViewController(), false);
        run(std::string(c.road) + "\nwait 0.5\nexpect \"Store Not Set Up\"\nscreenshot store-" + c.name, c.name);
        auto* alert = shownScreen<ui::AlertController>();
        ASSERT_TRUE(alert);
        EXPECT_EQ(std::string(c.what)
                + " needs the app store's address, which is not set up. Set it as \"app_store_host\" in "
                  "remote-config.json in the Vantor data folder.",
            alert->message());
        run("tap \"OK\"\nwait 0.5\nexpect-not \"Store Not Set Up\"", "ok");
        // The pop-ups are left the way a user leaves them.
        if (std::string(c.name).ends_with("popup"))
            run("tap #btnClose\nwait 0.5", "close");
    }
    // Rating still counts as done, as it does where the page opens.
    EXPECT_TRUE(shell::LMRater::isRateDone());
}

INSTANTIATE_TEST_SUITE_P(Devices, StorePageUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
