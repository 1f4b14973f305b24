// The rating prompt as the app's settings make it due: after more than two exports of a canvas in one run it
// shows over the Share screen, once. Screenshots go to $VANTOR_SCREENSHOTS/<device> when set, else into the test
// home.
#include <gtest/gtest.h>

#include "shell/LMRater.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class RatingPromptUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    RatingPromptUiScriptTest() { shell::UsageDataManager::shared().reset(); }
    ~RatingPromptUiScriptTest() override { shell::UsageDataManager::shared().reset(); }

    // As the launch sets them.
    static shell::LMRaterSettings launchSettings()
    {
        shell::LMRaterSettings settings;
        settings.appName = "Vantor";
        settings.usesUntilPrompt = 3;
        settings.significantUsesUntilPrompt = 2;
        return settings;
    }
    base::Installed<shell::LMRaterSettings>::Registration settings
        = shell::LMRater::settingsSlot().install(launchSettings());
};

TEST_P(RatingPromptUiScriptTest, DueAfterTheThirdExportOverTheShareScreen)
{
    run(blankSquareCanvas(), "canvas");
    // The export's count is written off the main thread; settling waits for it.
    const std::string share = "tap #btnShare\nwait 1.5\nsettle\nwait 0.5\n";
    for (int export_ = 1; export_ <= 2; ++export_) {
        SCOPED_TRACE(export_);
        run(share + "expect #btnSaveImage\nexpect-not \"Rate Vantor\"\ntap #btnBack\nwait 1.0", "not yet");
    }
    run(share + "expect \"Rate Vantor\"\nscreenshot rating-prompt-after-exports\ntap \"No, Thanks\"\nwait 0.5", "due");
    EXPECT_TRUE(shell::LMRater::isRateDone());
    // Declined: the next export asks nothing.
    run("tap #btnBack\nwait 1.0\n" + share + "expect #btnSaveImage\nexpect-not \"Rate Vantor\"", "declined");
}

INSTANTIATE_TEST_SUITE_P(Devices, RatingPromptUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace
