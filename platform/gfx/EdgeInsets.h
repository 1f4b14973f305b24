#pragma once

#include <string>

namespace gfx {

// Distances inwards from each edge of a rectangle, in points.
struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double top, double left, double bottom, double right)
        : top(top)
        , left(left)
        , bottom(bottom)
        , right(right)
    {
    }

    static constexpr EdgeInsets zero() { return {}; }

    bool operator==(const EdgeInsets&) const = default;

    std::string toString() const;
};

} // namespace gfx
