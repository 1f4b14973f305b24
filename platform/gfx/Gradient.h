#pragma once

#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Point.h"

namespace gfx {

// Whether a gradient also fills the area before its start and after its end with its end colours.
enum class GradientExtend : unsigned {
    None = 0,
    BeforeStart = 1,
    AfterEnd = 2,
    Both = 3,
};

// Colour stops at locations 0..1 along a gradient's axis, interpolated in sRGB with straight alpha.
class Gradient {
public:
    struct Stop {
        double location { 0 };
        Color color;

        bool operator==(const Stop&) const = default;
    };

    Gradient() = default;
    // Colours evenly spaced from 0 to 1 (a single colour fills everything).
    explicit Gradient(std::vector<Color> colors);
    // Locations are paired with colours; missing locations make the colours evenly spaced.
    Gradient(std::vector<Color> colors, std::vector<double> locations);

    bool operator==(const Gradient&) const = default;

    const std::vector<Stop>& stops() const { return m_stops; }

    // A Cairo gradient pattern with these stops; the caller owns the reference.
    cairo_pattern_t* makeLinearPattern(Point start, Point end) const;
    cairo_pattern_t* makeRadialPattern(Point startCenter, double startRadius, Point endCenter, double endRadius) const;

private:
    void addStops(cairo_pattern_t*) const;

    std::vector<Stop> m_stops;
};

} // namespace gfx
