/*
 * Rebuilds the colour through HSB with a new brightness; the NaN test comes first because the
 * clamp would let NaN through.
 */
#include "controls/ColorUtilities.h"

#include <algorithm>
#include <cmath>

namespace controls {

gfx::Color colorWithBrightness(const gfx::Color& color, double brightness)
{
    if (std::isnan(brightness))
        brightness = 0;
    auto hsb = color.hsb();
    return gfx::Color::fromHSB(hsb.hue, hsb.saturation, std::clamp(brightness, 0.0, 1.0), hsb.alpha);
}

} // namespace controls
