/*
 * Builds the shared parts of tool panels and takes a panel off its navigation.
 * makeCancelApplyPanel combines the other two builders: makePanelRoot supplies the background view
 * and makePanelButton both buttons, with the caller's callbacks moved into their actions.
 */
#include "controls/PanelChrome.h"

#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Screen.h"
#include "shell/NamedColors.h"

namespace controls {

Ref<ui::Button> makePanelButton(
    const std::string& title, const std::string& identifier, gfx::Rect frame, std::function<void(ui::Button&)> action)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setAccessibilityIdentifier(identifier);
    auto highlight = shell::NamedColors::text_subtool_highlight();
    button->setTitleColor(highlight.value_or(ui::DynamicColor(gfx::Color::white())));
    // The cast holds because the action is attached to this button, which is therefore the sender.
    button->addAction([action = std::move(action)](ui::Control& sender) { action(static_cast<ui::Button&>(sender)); },
        ui::ControlEvent::TouchUpInside);
    return button;
}

Ref<ui::View> makePanelRoot(double height)
{
    auto root = ui::View::create({ 0, 0, ui::Screen::main().bounds().size.width, height });
    // Resolved again whenever the appearance changes, as the titles' named colours are.
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor(gfx::Color::fromWhite(0.1))));
    return root;
}

// Does nothing without a navigation controller. The panel is not passed to the pop, so it is
// expected to be the top screen.
void closePanel(ui::ViewController& panel)
{
    if (auto* navigation = panel.navigationController())
        navigation->popViewController(false);
}

// Both callbacks must be set, since calling an empty std::function throws.
Ref<ui::View> makeCancelApplyPanel(
    double height, gfx::Rect cancelFrame, std::function<void()> onCancel, std::function<void()> onApply)
{
    auto root = makePanelRoot(height);
    double width = root->bounds().size.width;
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    auto cancel = makePanelButton(
        "Cancel", "btnCancel", cancelFrame, [onCancel = std::move(onCancel)](ui::Button&) { onCancel(); });
    // Escape is this panel's Cancel: it stands in front of the object's panel, whose Escape would keep the change.
    root->setEscapeButton(cancel);
    root->addSubview(cancel);
    // Gives Apply the same margin on the right as Cancel has on the left: with width 390 and
    // Cancel from 16 to 76, Apply starts at 314.
    gfx::Rect applyFrame { { width - cancelFrame.maxX(), cancelFrame.origin.y }, cancelFrame.size };
    root->addSubview(
        makePanelButton("Apply", "btnApply", applyFrame, [onApply = std::move(onApply)](ui::Button&) { onApply(); }));
    return root;
}

} // namespace controls
