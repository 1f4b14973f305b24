/*
 * Builds the window around its root controller before showing it, and keeps it in m_window.
 */
#include "extensions/messages/MEAppDelegate.h"

#include "extensions/messages/MessagesViewController.h"

bool MEAppDelegate::didFinishLaunching(ui::Application&, const ui::LaunchOptions&)
{
    m_window = ui::Window::create();
    m_window->setRootViewController(base::makeRef<MessagesViewController>());
    m_window->makeKeyAndVisible();
    return true;
}
