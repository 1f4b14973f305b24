#pragma once

#include <functional>

#include "platform/base/Ref.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {
class Button;
}

namespace shell::screens {

// A tile of the strips above the photo chooser's and the sticker catalogue's lists (Photos, Camera, Magic AI,
// ...): a rounded grey tile with a tinted symbol and a small title, calling `action` when tapped.
Ref<ui::Button> makeActionTile(const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action);

} // namespace shell::screens
