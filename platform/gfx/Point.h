#pragma once

#include <string>

#include "platform/gfx/Forward.h"

namespace gfx {

// A location in a y-down coordinate space, in points unless the name says pixels.
struct Point {
    double x { 0 };
    double y { 0 };

    static constexpr Point zero() { return {}; }

    bool operator==(const Point&) const = default;

    constexpr Point operator+(Point other) const { return { x + other.x, y + other.y }; }
    constexpr Point operator-(Point other) const { return { x - other.x, y - other.y }; }
    constexpr Point operator*(double factor) const { return { x * factor, y * factor }; }

    // Defined in AffineTransform.h.
    [[nodiscard]] Point applying(const AffineTransform&) const;

    std::string toString() const;
};

} // namespace gfx
