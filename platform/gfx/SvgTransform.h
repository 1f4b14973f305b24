#pragma once

#include <string_view>

#include "platform/base/Expected.h"
#include "platform/gfx/AffineTransform.h"

namespace gfx {

// Parses an SVG transform list ("translate(10 20) rotate(45 5 5) matrix(...)", also scale, skewX, skewY)
// into one transform that maps the element's coordinates into its parent's. The rightmost entry acts
// first, as in SVG.
base::Expected<AffineTransform> parseSvgTransform(std::string_view);

} // namespace gfx
