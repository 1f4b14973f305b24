#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/Button.h"

namespace ui {
class ViewController;
}

namespace controls {

// Small builders for the panels' buttons, shared so every panel looks alike.
Ref<ui::Button> makePanelButton(
    const std::string& title, const std::string& identifier, gfx::Rect frame, std::function<void(ui::Button&)> action);
Ref<ui::View> makePanelRoot(double height);
// Leaves a panel: off the panels' navigation at once, without animation.
void closePanel(ui::ViewController& panel);
// A panel root following the screen's width with Cancel in `cancelFrame` and Apply mirrored at the right.
Ref<ui::View> makeCancelApplyPanel(
    double height, gfx::Rect cancelFrame, std::function<void()> onCancel, std::function<void()> onApply);

} // namespace controls
