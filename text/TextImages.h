#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// An image of the app bundle's "images" folder by name, with or without ".png": the PNG, else the SVG of the
// same name drawn at its natural size. Null when there is none.
Ref<gfx::Image> textImageNamed(std::string_view name);
