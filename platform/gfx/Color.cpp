/*
 * Converts colours to and from hue, saturation and brightness, and lists or prints their
 * components. Alpha passes through unchanged both ways. A grey has no hue and black no saturation,
 * so a round trip loses them.
 */
#include "platform/gfx/Color.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/detail/Format.h"

namespace gfx {

Color Color::fromHSB(double hue, double saturation, double brightness, double alpha)
{
    // Hue wraps around the circle; 1.0 is red again.
    double h = hue - std::floor(hue);
    double sector = h * 6;
    // A tiny negative hue can round h up to 1, making sector 6; the remainder brings that back to
    // 0, red.
    int index = int(sector) % 6;
    double fraction = sector - std::floor(sector);
    double v = brightness;
    double p = v * (1 - saturation);
    double q = v * (1 - saturation * fraction);
    double t = v * (1 - saturation * (1 - fraction));
    switch (index) {
    case 0:
        return { v, t, p, alpha };
    case 1:
        return { q, v, p, alpha };
    case 2:
        return { p, v, t, alpha };
    case 3:
        return { p, q, v, alpha };
    case 4:
        return { t, p, v, alpha };
    default:
        return { v, p, q, alpha };
    }
}

HSBA Color::hsb() const
{
    double maximum = std::max({ red, green, blue });
    double minimum = std::min({ red, green, blue });
    double delta = maximum - minimum;
    HSBA result;
    result.brightness = maximum;
    result.alpha = alpha;
    result.saturation = maximum == 0 ? 0 : delta / maximum;
    // Greys keep hue 0, and the divisions by delta below stay defined.
    if (delta == 0)
        return result;
    double hue;
    if (maximum == red)
        hue = (green - blue) / delta;
    else if (maximum == green)
        hue = 2 + (blue - red) / delta;
    else
        hue = 4 + (red - green) / delta;
    hue /= 6;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5 / 6, about -0.083, which
    // wraps to 0.917.
    if (hue < 0)
        hue += 1;
    result.hue = hue;
    return result;
}

std::vector<double> Color::components() const
{
    // fromWhite() stores white in all three channels, so red alone stands for it.
    if (space == ColorSpace::Gray)
        return { red, alpha };
    return { red, green, blue, alpha };
}

std::string Color::toString() const
{
    using detail::formatNumber;
    if (space == ColorSpace::Gray)
        return detail::concat({ "Color(white ", formatNumber(red), ", alpha ", formatNumber(alpha), ")" });
    return detail::concat({ "Color(", formatNumber(red), ", ", formatNumber(green), ", ", formatNumber(blue),
        ", alpha ", formatNumber(alpha), ")" });
}

} // namespace gfx
