#pragma once

// Header only: the start page's ways to a photo, for the tests of where they lead.

#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Window.h"
#include "shell/screens/LMHomeBaseVC.h"
#include "shell/screens/LMHomeToolItem.h"
#include "shell/screens/LMHomeToolListView.h"
#include "shell/screens/MNEmojiHomeVC.h"

namespace shell_testing {

// Shows the start page (the root of `navigation`) on a new key window and takes its way to a photo: the emoji
// home's From Photo, else the tool strip's Edit Photo or Video, or its Start with Photo. The window stays while
// the caller keeps it.
inline Ref<ui::Window> takePhotoWay(const Ref<ui::NavigationController>& navigation,
    const Ref<shell::screens::LMHomeBaseVC>& screen, bool startWithPhoto)
{
    using namespace shell::screens;
    auto window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->loadViewIfNeeded();
    screen->loadViewIfNeeded();
    if (auto emoji = std::dynamic_pointer_cast<MNEmojiHomeVC>(screen)) {
        emoji->onEmojiPhoto();
    } else {
        auto strip = LMHomeToolListView::create();
        strip->homeBaseVC = screen;
        strip->toolList = { LMHomeToolItem::editPhotoOrVideo(), LMHomeToolItem::startWithPhoto() };
        strip->didSelectTool({ 0, startWithPhoto ? size_t(1) : size_t(0) });
    }
    return window;
}

} // namespace shell_testing
