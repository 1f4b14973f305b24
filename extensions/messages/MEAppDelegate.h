#pragma once

#include "platform/ui/window/ApplicationDelegate.h"
#include "platform/ui/window/Window.h"

// The sticker browser's program: one window holding the sticker grid.
class MEAppDelegate : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override;

private:
    Ref<ui::Window> m_window;
};
