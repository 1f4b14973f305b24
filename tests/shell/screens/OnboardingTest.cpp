/*
 * Checks the onboarding screen in two ways: loaded directly under each value of the phone flag, to
 * see which layout remains, and presented by the app delegate, to see its presentation style and
 * that starting dismisses it. Scene registrations and the phone flag are shared by the whole
 * process, so the fixture registers the scenes before each test and clears them and restores the
 * flag afterwards.
 */
#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/MiniAppDelegate.h"
#include "shell/screens/LMOnboardingVC.h"
#include "shell/screens/ShellScenes.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ViewById.h"

namespace {

using namespace shell;
using namespace shell::screens;

class OnboardingTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    OnboardingTest() { registerShellScenes(); }
    ~OnboardingTest() override
    {
        ui::Storyboard::removeAll();
        AppData::shared().iphoneFlag = m_wasPhone;
    }

private:
    // Initialised before the constructor body and the test run, so it holds the value from before
    // any change made here.
    bool m_wasPhone = AppData::shared().iphoneFlag;
};

TEST_F(OnboardingTest, PhoneAndTabletLayouts)
{
    for (bool phone : { true, false }) {
        SCOPED_TRACE(phone ? "phone" : "tablet");
        // Must be set before the screen loads its view, because that is when the other layout is
        // dropped.
        AppData::shared().iphoneFlag = phone;
        auto screen = LMOnboardingVC::instantiate();
        ASSERT_TRUE(screen);
        screen->loadViewIfNeeded();
        // Only the layout for the device stays in the screen.
        EXPECT_THROW(testing_support::viewById(*screen, phone ? "viewPadMode" : "viewPhoneMode"), std::runtime_error);
        auto& layout = testing_support::viewById(*screen, phone ? "viewPhoneMode" : "viewPadMode");
        auto& shown = testing_support::viewById<ui::Label>(layout, phone ? "lblWelcome" : "lblWelcome_Pad");
        EXPECT_EQ("Welcome to " + mAppName + ", let's create something great!", shown.text());
    }
}

TEST_F(OnboardingTest, TheDelegatePresentsItOverTheWholeScreen)
{
    auto window = ui::Window::create();
    auto root = base::makeRef<ui::ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    MiniAppDelegate delegate;
    EXPECT_TRUE(delegate.showOnboardingScreenIn(root.get()));
    // Lets the queued presentation work finish before the presented controller is read.
    loop.runUntilIdle();
    auto* presented = dynamic_cast<LMOnboardingVC*>(root->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(ui::ModalPresentationStyle::OverFullScreen, presented->modalPresentationStyle());
    EXPECT_EQ(ui::ModalTransitionStyle::CrossDissolve, presented->modalTransitionStyle());
    presented->onStart();
    // Moves the clock past the dismissal transition; until then the root may still report the
    // screen.
    loop.advance(1);
    EXPECT_FALSE(root->presentedViewController());
    window->setRootViewController(nullptr);
}

} // namespace
