/*
 * Launches the placeholder app with a URL through the shared application, then hosts its window
 * headless and taps it. Views are found by their text or by a "#" identifier, and the result is
 * read from the status label, the controller's tap count and the pixels.
 */
#include "platform/host/PlaceholderViewController.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/host/PlaceholderAppDelegate.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/host/HostTestSupport.h"

namespace host::testing {
namespace {

    class PlaceholderTest : public HostTest {
    protected:
        // The order matters: the delegate is set before the launch that reaches it, and its window
        // is asked for after that launch. shared_from_this gives start() a share in the window's
        // ownership, as the fixture keeps it.
        PlaceholderTest()
        {
            delegate = base::makeRef<PlaceholderAppDelegate>();
            ui::Application::shared().setDelegate(delegate);
            ui::LaunchOptions options;
            options[ui::Application::kLaunchOptionsUrlKey] = std::string("vantorphotoeditor://edit?url=a.png");
            ui::Application::shared().launch(options);
            start(std::static_pointer_cast<ui::Window>(delegate->window()->shared_from_this()));
        }

        std::string status() const { return static_cast<ui::Label*>(host->findView("#placeholderStatus"))->text(); }

        Ref<PlaceholderAppDelegate> delegate;
    };

    TEST_F(PlaceholderTest, LaunchShowsTheScreenAndTheUrl)
    {
        EXPECT_EQ(ui::Application::shared().keyWindow(), window.get());
        EXPECT_NE(host->findView("Vantor"), nullptr);
        EXPECT_EQ(status(), "Tap anywhere");
        EXPECT_NE(host->findView("Opened vantorphotoeditor://edit?url=a.png"), nullptr);
    }

    TEST_F(PlaceholderTest, TapVisiblyChangesTheScreen)
    {
        auto before = host->snapshot();
        // A point near the corner, far from the tap at (100, 700), stands for the background.
        gfx::Pixel corner = before->pixelAt(30, 30);
        host->tap({ 100, 700 });
        EXPECT_EQ(status(), "Tapped 1 time");
        EXPECT_EQ(dynamic_cast<PlaceholderViewController&>(*delegate->window()->rootViewController()).tapCount(), 1);
        host->advance(1);
        auto after = host->snapshot();
        EXPECT_NE(after->pixelAt(30, 30), corner) << "the background changed";
        host->tap(host->centerOf(*host->findView("#placeholderTitle")));
        EXPECT_EQ(status(), "Tapped 2 times");
    }

} // namespace
} // namespace host::testing
