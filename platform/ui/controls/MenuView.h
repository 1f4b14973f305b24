#pragma once

#include <functional>

#include "platform/ui/View.h"
#include "platform/ui/controls/Menu.h"

namespace ui {

class Button;
class Label;

// A menu shown as a pop-up list over the whole window: it opens next to an anchor rectangle (below it when
// there is room, else above), runs an action's handler after closing when the action is chosen, and closes
// without choice on a tap outside. Added to the anchor view's window, which then owns it. Main thread only.
class MenuView final : public View {
public:
    static constexpr double kWidth = 250;
    static constexpr double kRowHeight = 44;
    static constexpr double kTitleHeight = 32;

    // None when the anchor is not in a window or the menu has no actions.
    static Ref<MenuView> show(Menu, View& anchor, gfx::Rect anchorRectInAnchor);

    explicit MenuView(base::PassKey<MenuView>, Menu, gfx::Rect frame);
    ~MenuView() override;

    const Menu& menu() const { return m_menu; }
    // The pop-up list, in this view's space.
    gfx::Rect listFrame() const;
    void close();
    // Escape closes it without a choice, as a tap outside does.
    bool accessibilityPerformEscape() override;

private:
    void place(gfx::Rect anchorInWindow);
    void choose(size_t index);

    Menu m_menu;
    Ref<View> m_list;
};

} // namespace ui
