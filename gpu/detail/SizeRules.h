#pragma once

#include <cmath>
#include <cstdint>

namespace gpu::detail {

// value truncated toward zero. Values that are not finite or do not fit count as 0, which the pass refuses
// as an empty picture.
inline std::int64_t truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    return std::int64_t(value);
}

// factor x length in single precision, truncated toward zero.
inline std::int64_t truncatedProduct(float factor, std::int64_t length)
{
    return truncated(factor * float(length));
}

// The single-precision value one step below the float nearest to pi (bit pattern 0x40490FDA), with which
// the rotate and hue filters convert degrees to radians.
inline constexpr float kDegreesPi = 3.1415925f;

} // namespace gpu::detail
