#pragma once

#include <functional>

#include "controls/ToolPanelParts.h"
#include "platform/base/Ref.h"

class LMEditMainVC;
class LMObjectView;
namespace ui {
class View;
class ViewController;
} // namespace ui

// The actions of the panels that edit one object; their views come from controls/ToolPanelParts.h.
namespace tool_panels {

// A text button of a panel's top line: its identifier, title, width and what a tap does.
class HeaderButton {
public:
    HeaderButton(const char* identifier, const char* title, double width, std::function<void()> action)
        : identifier(identifier)
        , title(title)
        , width(width)
        , m_action(std::move(action))
    {
    }

    const char* identifier;
    const char* title;
    double width;

    void tap() const
    {
        if (m_action)
            m_action();
    }

private:
    std::function<void()> m_action;
};
// The panel's top line at `y`: one button 6 points in from the left edge, one 6 points in from the right edge
// that stays there as the panel widens.
void addHeaderButtons(ui::View& root, double y, HeaderButton leading, HeaderButton trailing);

// The Apply of a panel that edits one object: the object's handles go and the panel pops.
void applyObjectPanel(ui::ViewController& panel, Ref<LMObjectView> object);
// Its Delete: the object leaves the canvas, which closes the object editors (the panel among them), and the
// editing screen's canvas is marked edited.
void deleteObjectFromPanel(ui::ViewController& panel, Ref<LMObjectView> object, const WeakRef<LMEditMainVC>& main);

} // namespace tool_panels
