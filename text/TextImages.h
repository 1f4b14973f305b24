#pragma once

#include <string_view>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

// An image of the app bundle's "images" folder by name, with or without ".png": the PNG, else the SVG of the
// same name drawn at its natural size. Null when there is none.
Ref<gfx::Image> textImageNamed(std::string_view name);
// The same artwork to be shown at `pointSize`: the SVG drawn at that size in the screen's pixels (scale set to
// the screen's), so it stays sharp however large it is shown; without an SVG, the PNG as above. Kept for
// later calls. Main thread.
Ref<gfx::Image> textImageNamed(std::string_view name, gfx::Size pointSize);
