/*
 * Passes interface style numbers between AppData and the application's windows and main screen,
 * casting them to and from ui::InterfaceStyle. Nothing is cached, so each call sees the windows as
 * they are then.
 */
#include "shell/ApplicationStyleHost.h"

#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace shell {

ApplicationStyleHost& ApplicationStyleHost::shared()
{
    static ApplicationStyleHost host;
    return host;
}

size_t ApplicationStyleHost::windowCount() const
{
    return ui::Application::shared().windows().size();
}

int ApplicationStyleHost::firstWindowStyle() const
{
    // Without a window the answer is 0, since front() of an empty list is undefined.
    auto windows = ui::Application::shared().windows();
    if (windows.empty())
        return 0;
    return static_cast<int>(windows.front()->effectiveInterfaceStyle());
}

int ApplicationStyleHost::systemStyle() const
{
    return static_cast<int>(ui::Screen::main().systemInterfaceStyle());
}

void ApplicationStyleHost::setOverrideStyleOfAllWindows(int style)
{
    for (auto& window : ui::Application::shared().windows())
        window->setOverrideUserInterfaceStyle(static_cast<ui::InterfaceStyle>(style));
}

} // namespace shell
