#pragma once

#include "platform/base/Ref.h"

namespace ui {
class Button;
}

namespace media_screens {

// A text button of the dark media screens (trim, camera): white 17 pt system text, found by its identifier.
Ref<ui::Button> makeWhiteTextButton(const char* identifier, const char* title);

} // namespace media_screens
