#pragma once

#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"

namespace testing_support {

// Screen tests start from a navigation controller over `root` with its bar hidden, in a new key window, on
// a new headless host that has settled. The fixture keeps all three, to take them down in its own order.
inline void showInKeyWindow(const Ref<ui::ViewController>& root, Ref<ui::NavigationController>& navigation,
    Ref<ui::Window>& window, std::unique_ptr<host::HeadlessHost>& host, base::RunLoop& loop, base::ManualClock& clock)
{
    navigation = base::makeRef<ui::NavigationController>(root);
    navigation->setNavigationBarHidden(true);
    window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
    host->settle();
}

// Takes down what showInKeyWindow put up: the host first, so nothing it drives outlives it, then the screens
// and the window.
inline void closeKeyWindow(std::unique_ptr<host::HeadlessHost>& host, Ref<ui::NavigationController>& navigation,
    Ref<ui::ViewController>& root, Ref<ui::Window>& window)
{
    host = nullptr;
    navigation = nullptr;
    root = nullptr;
    window = nullptr;
}

} // namespace testing_support
