/*
 * Builds a titled text button that runs the given action on a tap.
 */
#include "editor/screens/PanelButtons.h"

#include "platform/ui/controls/Button.h"
#include "shell/NamedColors.h"

Ref<ui::Button> makeObjectPanelButton(
    const std::string& identifier, const std::string& title, gfx::Rect frame, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(title);
    // Falls back to the standard label colour when the named white is not available.
    button->setTitleColor(shell::NamedColors::textWhite().value_or(ui::DynamicColor::label()));
    // The action is called unchecked, so it must not be empty.
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    button->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin | ui::AutoresizingMask::FlexibleRightMargin);
    return button;
}
