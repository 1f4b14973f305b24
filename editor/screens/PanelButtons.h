#pragma once

#include <functional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"

namespace ui {
class Button;
}

// A text button of the object panels in the editor's white text, keeping its place in the middle as the
// panel widens; `action` runs on a tap.
Ref<ui::Button> makeObjectPanelButton(
    const std::string& identifier, const std::string& title, gfx::Rect frame, std::function<void()> action);
