#pragma once

#include <functional>

#include "platform/base/Ref.h"

namespace ui {
class Button;
class View;
}

// The "Tap to add photo" button of an empty photo slot, sized to and added to container (when there is one).
// Tapping it calls onTap. Main thread.
Ref<ui::Button> makeAddPhotoButton(ui::View* container, std::function<void()> onTap);
