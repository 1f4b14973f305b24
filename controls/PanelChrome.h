#pragma once

#include <functional>
#include <string>

#include "platform/ui/controls/Button.h"

namespace controls {

// Small builders for the panels' buttons, shared so every panel looks alike.
Ref<ui::Button> makePanelButton(
    const std::string& title, const std::string& identifier, gfx::Rect frame, std::function<void(ui::Button&)> action);
Ref<ui::View> makePanelRoot(double height);

} // namespace controls
