// The shell's modal screens on a headless window: what a user must reach is on screen, and a tap on it
// does what it says. Set VANTOR_SCREENSHOTS to a folder to keep the frames.
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/screens/LMOnboardingVC.h"
#include "shell/screens/LMUserAuthVC.h"
#include "shell/screens/SavePopups.h"
#include "shell/screens/ShellScenes.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using namespace shell::screens;

// The parameter is true for a pad and false for a phone, and it sets both the screen's
// configuration and the app's own phone flag.
class ShellScreensUiTest : public testing::TestWithParam<bool>, protected testing_support::HomeAndLoop {
protected:
    ShellScreensUiTest()
    {
        // The device is chosen before the window and the screens exist, so they are built for it
        // from the start.
        ui::Screen::main().configure(
            GetParam() ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
        shell::AppData::shared().iphoneFlag = !GetParam();
        registerShellScenes();
        shell::mAppName = "Vantor";
        window = ui::Window::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
    }
    ~ShellScreensUiTest() override
    {
        // The host was given the window by reference, so it goes first. The screen configuration
        // and the phone flag are shared by the whole process and are put back for the tests that
        // follow.
        host.reset();
        window->setRootViewController(nullptr);
        ui::Storyboard::removeAll();
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        shell::AppData::shared().iphoneFlag = m_wasPhone;
    }

    // The presentation is animated, so time is advanced before returning; a frame or a tap
    // straight after it would otherwise meet the screen on its way in.
    void present(Ref<ui::ViewController> screen)
    {
        root->present(std::move(screen), true);
        host->advance(1);
    }
    void keepFrame(const std::string& name)
    {
        // Without the variable nothing is written. The result is dropped on purpose, so a frame
        // that cannot be saved does not fail the test.
        if (const char* folder = std::getenv("VANTOR_SCREENSHOTS"))
            (void)host->screenshot(std::filesystem::path(folder) / ((GetParam() ? "ipad-" : "phone-") + name + ".png"));
    }
    // A view can exist and still be out of reach, so visibility is checked before the tap at its
    // centre. A failed assertion leaves only this helper; the test goes on to its own check that
    // the screen closed.
    void tapVisible(std::string_view query)
    {
        auto* view = host->findView(query);
        ASSERT_TRUE(view) << query;
        ASSERT_TRUE(host->isVisible(*view)) << query;
        host->tap(host->centerOf(*view));
        host->advance(1);
    }

    Ref<ui::ViewController> root = base::makeRef<ui::ViewController>();
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;

private:
    // This initialiser runs before the constructor's body, so it holds the flag as it was before
    // the fixture changed it.
    bool m_wasPhone = shell::AppData::shared().iphoneFlag;
};

TEST_P(ShellScreensUiTest, PresentedScreensCloseFromTheirOwnButton)
{
    // Gives back a maker and not a pop-up, so each screen is created only when its case runs,
    // after the one before has closed.
    auto popup = [](const char* name) {
        return [name] { return ui::Storyboard::named("PhotoEdit")->instantiateViewController(name); };
    };
    struct Case {
        // Also the name of its kept frame.
        const char* name;
        std::function<Ref<ui::ViewController>()> make;
        // What the screen offers besides its button, when it is checked.
        const char* offers;
        const char* closeButton;
    };
    const Case cases[] = {
        { "onboarding", [] { return LMOnboardingVC::instantiate(); }, "#btnStart", "#btnStart" },
        { "sign-in", [] { return LMUserAuthVC::instantiate(); }, "Sign in with Google", "#btnBack" },
        // Popups close only from their close button.
        { "LMFeedbackVC", popup("LMFeedbackVC"), nullptr, "#btnClose" },
        { "LMShareAppPopupVC", popup("LMShareAppPopupVC"), nullptr, "#btnClose" },
        { "LMRateAppPopupVC", popup("LMRateAppPopupVC"), nullptr, "#btnClose" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        present(c.make());
        keepFrame(c.name);
        if (c.offers) {
            ASSERT_TRUE(host->findView(c.offers));
        }
        tapVisible(c.closeButton);
        // The next pass presents from the same root, which must be free again by then.
        EXPECT_FALSE(root->presentedViewController());
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ShellScreensUiTest, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Pad" : "Phone"; });

} // namespace
