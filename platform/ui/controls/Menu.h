#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

// One choice in a menu (the platform's action): a title, an optional symbol image name, and the handler
// that runs when it is chosen (after the menu has closed).
struct MenuAction {
    std::string title;
    std::string imageName;
    bool destructive { false };
    bool disabled { false };
    std::function<void()> handler;
};

// A list of actions shown as a pop-up (the platform's menu), for buttons and context menus.
struct Menu {
    std::string title;
    std::vector<MenuAction> actions;
};

} // namespace ui
