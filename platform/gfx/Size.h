#pragma once

#include <string>

#include "platform/gfx/Forward.h"

namespace gfx {

// A width and height in points; negative values are allowed, as rectangles may be unstandardized.
struct Size {
    double width { 0 };
    double height { 0 };

    static constexpr Size zero() { return {}; }

    bool operator==(const Size&) const = default;

    constexpr Size operator*(double factor) const { return { width * factor, height * factor }; }

    // The linear part of the transform only: a size has no position. Defined in AffineTransform.h.
    [[nodiscard]] Size applying(const AffineTransform&) const;

    std::string toString() const;
};

} // namespace gfx
