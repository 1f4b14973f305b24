#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

// One choice in a menu (the platform's action): a title, an optional symbol image name, and the handler
// that runs when it is chosen (after the menu has closed).
class MenuAction {
public:
    MenuAction(std::string title, std::string imageName, bool destructive, bool disabled, std::function<void()> handler)
        : title(std::move(title))
        , imageName(std::move(imageName))
        , destructive(destructive)
        , disabled(disabled)
        , m_handler(std::move(handler))
    {
    }

    std::string title;
    std::string imageName;
    bool destructive { false };
    bool disabled { false };

    // Runs the handler, if any.
    void perform() const
    {
        if (m_handler)
            m_handler();
    }

private:
    std::function<void()> m_handler;
};

// A list of actions shown as a pop-up (the platform's menu), for buttons and context menus.
struct Menu {
    std::string title;
    std::vector<MenuAction> actions;
};

} // namespace ui
