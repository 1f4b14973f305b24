#pragma once

#include <cmath>
#include <cstdint>

#include "platform/gfx/Size.h"

// A size or time cut to a whole number toward zero, as the databases store them; 0 for values that are not
// finite or do not fit, where the plain conversion would be undefined.
inline std::int64_t wholeNumber(double value)
{
    return std::isfinite(value) && std::fabs(value) < 9e18 ? static_cast<std::int64_t>(value) : 0;
}

// A stored thumbnail size as the records carry it: 1 by 1 when a side is below 1, so layouts never divide
// by zero.
inline gfx::Size recordThumbSize(std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1)
        return { 1, 1 };
    return { double(width), double(height) };
}
