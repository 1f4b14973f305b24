#pragma once

#include <optional>
#include <string_view>

#include "platform/gfx/Color.h"

namespace gfx {

// Parses an SVG/CSS colour: "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb(...)"/"rgba(...)" with numbers
// or percentages, "transparent" and the CSS colour keywords (case-insensitive). None for anything else,
// including "none" and "currentColor", which are paints rather than colours.
std::optional<Color> parseSvgColor(std::string_view);

} // namespace gfx
