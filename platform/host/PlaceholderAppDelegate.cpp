/*
 * Launching builds the window and its root controller and keeps both; a URL opened later goes on
 * to that controller.
 */
#include "platform/host/PlaceholderAppDelegate.h"

#include "platform/host/PlaceholderViewController.h"
#include "platform/ui/window/Window.h"

namespace host {

bool PlaceholderAppDelegate::didFinishLaunching(ui::Application&, const ui::LaunchOptions&)
{
    m_window = ui::Window::create();
    m_root = base::makeRef<PlaceholderViewController>();
    m_window->setRootViewController(m_root);
    m_window->makeKeyAndVisible();
    return true;
}

bool PlaceholderAppDelegate::openUrl(ui::Application&, const std::string& url)
{
    // Before launch there is no controller to show the URL, so it is refused.
    if (!m_root)
        return false;
    m_root->showUrl(url);
    return true;
}

} // namespace host
