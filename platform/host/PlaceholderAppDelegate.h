#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/window/ApplicationDelegate.h"

namespace ui {
class Window;
}

namespace host {

class PlaceholderViewController;

// The application delegate the program starts with until the app shell has its own: it opens a window
// showing the placeholder screen and shows any URL handed to the app there. Main thread only.
class PlaceholderAppDelegate final : public ui::ApplicationDelegate {
public:
    bool didFinishLaunching(ui::Application&, const ui::LaunchOptions&) override;
    bool openUrl(ui::Application&, const std::string& url) override;

    ui::Window* window() const { return m_window.get(); }

private:
    Ref<ui::Window> m_window;
    Ref<PlaceholderViewController> m_root;
};

} // namespace host
