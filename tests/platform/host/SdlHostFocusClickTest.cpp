// The real window host on an X server of the test's own: a click that also gives the window the focus is a click,
// not only a focus change (the sticker browser's "+" took two clicks when its window was not in front).
#include "platform/host/SdlHost.h"

#include <gtest/gtest.h>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/support/GraphicsDrivers.h"
#include "tests/support/XServerTestSupport.h"

namespace {

using host::testing::TestXServer;

TEST(SdlHostFocusClickTest, AClickThatFocusesTheWindowPressesWhatIsUnderIt)
{
    if (!TestXServer::installed())
        GTEST_SKIP() << "Xvfb is not installed";
    TestXServer server { { 1024, 900 } };
    ASSERT_TRUE(server.running()) << "the X server did not start";
    testing_support::ScopedEnvironment environment;
    environment.set("VANTOR_WINDOW_SCALE", "1");
    ui::Screen::main().configure(ui::Screen::Configuration::phone());

    base::RunLoop loop;
    base::ScopedMainRunLoop scope(loop);
    auto window = ui::Window::create();
    auto screenController = base::makeRef<ui::ViewController>();
    auto button = ui::Button::create(ui::ButtonType::System, window->bounds());
    int presses = 0;
    button->addAction(
        [&](ui::Control&) {
            ++presses;
            loop.stop();
        },
        ui::ControlEvent::TouchUpInside);
    screenController->view().addSubview(button);
    window->setRootViewController(screenController);
    window->makeKeyAndVisible();
    const std::string title = "focus click";
    auto host = host::SdlHost::create(loop, *window, title);
    ASSERT_TRUE(host.hasValue()) << host.error().toString();
    testing_support::keepGraphicsDriversLoaded();

    server.focusOtherWindow();
    loop.post([&] {
        unsigned long sdlWindow = server.viewableWindow(title);
        ASSERT_NE(sdlWindow, 0u);
        gfx::Size points = window->bounds().size;
        server.clickGivingFocus(sdlWindow, { int(points.width / 2), int(points.height / 2) }, 1);
    });
    // A margin for a busy machine; the press ends the run at once.
    loop.postAfter(60, [&] { loop.stop(); });
    host.value()->run();
    EXPECT_EQ(presses, 1);

    host.value().reset();
    window = nullptr;
    ui::Application::shared().reset();
}

} // namespace
