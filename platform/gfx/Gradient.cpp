/*
 * Colours and locations are paired, clamped and sorted once, at construction; both pattern makers
 * then copy the finished stops into a new Cairo pattern through addStops.
 */
#include "platform/gfx/Gradient.h"

#include <algorithm>

#include <cairo.h>

namespace gfx {

Gradient::Gradient(std::vector<Color> colors)
    : Gradient(std::move(colors), {})
{
}

Gradient::Gradient(std::vector<Color> colors, std::vector<double> locations)
{
    size_t count = colors.size();
    // One location too few discards them all: three colours with two locations land at 0, 0.5 and
    // 1. Surplus locations are ignored.
    bool useLocations = locations.size() >= count;
    for (size_t i = 0; i < count; ++i) {
        // A single colour is handled apart, as 0 / 0 would give NaN.
        double location = useLocations ? locations[i] : (count == 1 ? 0 : double(i) / double(count - 1));
        m_stops.push_back({ std::clamp(location, 0.0, 1.0), colors[i] });
    }
    // Cairo needs stops in order; equal locations keep their given order for hard edges.
    std::stable_sort(
        m_stops.begin(), m_stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
}

void Gradient::addStops(cairo_pattern_t* pattern) const
{
    for (const Stop& stop : m_stops) {
        cairo_pattern_add_color_stop_rgba(
            pattern, stop.location, stop.color.red, stop.color.green, stop.color.blue, stop.color.alpha);
    }
}

cairo_pattern_t* Gradient::makeLinearPattern(Point start, Point end) const
{
    // The extend mode stays at Cairo's default for gradients, pad, so callers wanting nothing
    // painted past the ends must set it.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(pattern);
    return pattern;
}

cairo_pattern_t* Gradient::makeRadialPattern(
    Point startCenter, double startRadius, Point endCenter, double endRadius) const
{
    cairo_pattern_t* pattern
        = cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius);
    addStops(pattern);
    return pattern;
}

} // namespace gfx
