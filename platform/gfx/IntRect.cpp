/*
 * Combines whole-pixel rectangles and makes them from fractional ones. Intersection and union
 * compare edges, not sides: far edges are summed as long long, and the differences are clamped
 * back to int. Conversion from points clamps the rounded edges before casting.
 */
#include "platform/gfx/IntRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gfx {

namespace {

    // The sides are summed wide, so that rectangles near the int range meet without overflow.
    long long right(const IntRect& rect)
    {
        return (long long)rect.x + rect.width;
    }

    long long bottom(const IntRect& rect)
    {
        return (long long)rect.y + rect.height;
    }

    int held(long long value)
    {
        return int(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

} // namespace

IntRect IntRect::intersection(IntRect other) const
{
    long long left = std::max(x, other.x);
    long long top = std::max(y, other.y);
    long long rightEdge = std::min(right(*this), right(other));
    long long bottomEdge = std::min(bottom(*this), bottom(other));
    // Touching edges do not overlap: 0 to 10 and 10 to 15 give left 10 and rightEdge 10.
    if (rightEdge <= left || bottomEdge <= top)
        return {};
    return { int(left), int(top), held(rightEdge - left), held(bottomEdge - top) };
}

IntRect IntRect::unionWith(IntRect other) const
{
    // An empty rectangle's position must not stretch the result; when both are empty, other is
    // returned unchanged.
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    int left = std::min(x, other.x);
    int top = std::min(y, other.y);
    // Edges at -2000000000 and 2000000000 are further apart than an int holds, so the width stops
    // at 2147483647.
    return { left, top, held(std::max(right(*this), right(other)) - left),
        held(std::max(bottom(*this), bottom(other)) - top) };
}

IntRect IntRect::enclosing(Rect rect)
{
    if (rect.isEmpty() || rect.isInfinite())
        return {};
    // Values beyond int range would overflow the conversion, and sides near it the sums made with them.
    constexpr double limit = kPixelLimit;
    // Rounding outwards covers partly touched pixels: 0.5 to 2.2 becomes 0 to 3, width 3.
    double left = std::clamp(std::floor(rect.minX()), -limit, limit);
    double top = std::clamp(std::floor(rect.minY()), -limit, limit);
    double right = std::clamp(std::ceil(rect.maxX()), -limit, limit);
    double bottom = std::clamp(std::ceil(rect.maxY()), -limit, limit);
    return { int(left), int(top), int(right - left), int(bottom - top) };
}

std::string IntRect::toString() const
{
    // Position 1, 2 and size 3 by 4 give "(1, 2, 3x4)".
    std::string text = "(";
    for (int value : { x, y }) {
        text += std::to_string(value);
        text += ", ";
    }
    text += std::to_string(width);
    text += "x";
    text += std::to_string(height);
    text += ")";
    return text;
}

} // namespace gfx
