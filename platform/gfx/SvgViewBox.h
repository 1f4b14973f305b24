#pragma once

#include <optional>
#include <string_view>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Rect.h"

namespace gfx {

// "min-x min-y width height"; none unless there are four numbers and the width and height are positive.
std::optional<Rect> parseSvgViewBox(std::string_view);

// Maps the view box onto a viewport of `size` at the origin, as "preserveAspectRatio" asks ("xMidYMid
// meet" when empty or not understood; "none" stretches).
AffineTransform svgViewBoxTransform(Rect viewBox, Size viewport, std::string_view preserveAspectRatio);

} // namespace gfx
