#pragma once

#include "platform/gfx/Color.h"

namespace controls {

// The colour with its hue, saturation and alpha and the given brightness, clamped to 0...1 (not a number
// gives 0).
gfx::Color colorWithBrightness(const gfx::Color&, double brightness);

} // namespace controls
