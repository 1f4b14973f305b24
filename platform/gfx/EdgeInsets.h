#pragma once

#include <string>

namespace gfx {

// Distances inwards from each edge of a rectangle, in points.
struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    static constexpr EdgeInsets zero() { return {}; }

    bool operator==(const EdgeInsets&) const = default;

    std::string toString() const;
};

} // namespace gfx
