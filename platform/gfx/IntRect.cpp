#include "platform/gfx/IntRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gfx {

IntRect IntRect::intersection(IntRect other) const
{
    int left = std::max(x, other.x);
    int top = std::max(y, other.y);
    int right = std::min(maxX(), other.maxX());
    int bottom = std::min(maxY(), other.maxY());
    if (right <= left || bottom <= top)
        return {};
    return { left, top, right - left, bottom - top };
}

IntRect IntRect::unionWith(IntRect other) const
{
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    int left = std::min(x, other.x);
    int top = std::min(y, other.y);
    return { left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top };
}

IntRect IntRect::enclosing(Rect rect)
{
    if (rect.isEmpty() || rect.isInfinite())
        return {};
    // Values beyond int range would overflow the conversion; such rectangles are not pixel areas.
    constexpr double limit = std::numeric_limits<int>::max() / 2;
    double left = std::clamp(std::floor(rect.minX()), -limit, limit);
    double top = std::clamp(std::floor(rect.minY()), -limit, limit);
    double right = std::clamp(std::ceil(rect.maxX()), -limit, limit);
    double bottom = std::clamp(std::ceil(rect.maxY()), -limit, limit);
    return { int(left), int(top), int(right - left), int(bottom - top) };
}

std::string IntRect::toString() const
{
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
