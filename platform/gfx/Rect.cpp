/*
 * Rectangle arithmetic that accepts negative sizes and marks "no rectangle" with an infinite
 * origin. The min and max accessors resolve the sign of the size, and intersection, union,
 * rounding, transforming and containment build on them instead of the raw fields. Operations that
 * combine or move edges test for null first, so infinities stay out of their sums. Nothing here
 * changes the rectangle it is called on.
 */
#include "platform/gfx/Rect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/detail/Format.h"

namespace gfx {

Rect Rect::null()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    return { inf, inf, 0, 0 };
}

Rect Rect::infinite()
{
    // Half the range on each side keeps the far edges finite: -DBL_MAX / 2 + DBL_MAX is DBL_MAX /
    // 2. The finite origin also keeps isNull() false.
    return { -DBL_MAX / 2, -DBL_MAX / 2, DBL_MAX, DBL_MAX };
}

bool Rect::isNull() const
{
    // One infinite origin coordinate is enough, whatever the size holds.
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool Rect::isEmpty() const
{
    return isNull() || size.width == 0 || size.height == 0;
}

bool Rect::isInfinite() const
{
    return *this == infinite();
}

Rect Rect::standardized() const
{
    if (isNull())
        return null();
    Rect result = *this;
    // The origin moves to the opposite edge, so the area covered stays the same: x 10, width -4
    // becomes x 6, width 4.
    if (result.size.width < 0) {
        result.origin.x += result.size.width;
        result.size.width = -result.size.width;
    }
    if (result.size.height < 0) {
        result.origin.y += result.size.height;
        result.size.height = -result.size.height;
    }
    return result;
}

double Rect::minX() const
{
    return size.width < 0 ? origin.x + size.width : origin.x;
}

double Rect::maxX() const
{
    return size.width < 0 ? origin.x : origin.x + size.width;
}

double Rect::midX() const
{
    // Needs no sign check: x 10, width -4 gives 8, the middle of 6 to 10.
    return origin.x + size.width / 2;
}

double Rect::minY() const
{
    return size.height < 0 ? origin.y + size.height : origin.y;
}

double Rect::maxY() const
{
    return size.height < 0 ? origin.y : origin.y + size.height;
}

double Rect::midY() const
{
    return origin.y + size.height / 2;
}

double Rect::width() const
{
    return std::abs(size.width);
}

double Rect::height() const
{
    return std::abs(size.height);
}

Rect Rect::insetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    Rect rect = standardized();
    rect.origin.x += dx;
    rect.origin.y += dy;
    rect.size.width -= 2 * dx;
    rect.size.height -= 2 * dy;
    // Width 10 inset by 5 leaves a zero-width rectangle, which is kept; inset by 6 it would be -2,
    // hence null.
    if (rect.size.width < 0 || rect.size.height < 0)
        return null();
    return rect;
}

Rect Rect::inset(EdgeInsets insets) const
{
    // Null needs no check here, as finite insets leave an infinite origin infinite.
    return { origin.x + insets.left, origin.y + insets.top, size.width - insets.left - insets.right,
        size.height - insets.top - insets.bottom };
}

Rect Rect::offsetBy(double dx, double dy) const
{
    if (isNull())
        return null();
    return { origin.x + dx, origin.y + dy, size.width, size.height };
}

Rect Rect::intersection(Rect other) const
{
    if (isNull() || other.isNull())
        return null();
    double left = std::max(minX(), other.minX());
    double top = std::max(minY(), other.minY());
    double right = std::min(maxX(), other.maxX());
    double bottom = std::min(maxY(), other.maxY());
    if (right < left || bottom < top)
        return null();
    return { left, top, right - left, bottom - top };
}

Rect Rect::unionWith(Rect other) const
{
    if (isNull())
        return other.standardized();
    if (other.isNull())
        return standardized();
    double left = std::min(minX(), other.minX());
    double top = std::min(minY(), other.minY());
    // Empty rectangles that are not null still count, so a zero-sized one far away stretches the
    // result.
    return { left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top };
}

Rect Rect::integral() const
{
    if (isNull())
        return null();
    double left = std::floor(minX());
    double top = std::floor(minY());
    // The size comes from the rounded edges, not from rounding the width: x 0.5, width 1 spans 0
    // to 2.
    return { left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top };
}

Rect Rect::applying(const AffineTransform& transform) const
{
    if (isNull() || isInfinite())
        return *this;
    // Rotation or skew can make any corner the outermost, so all four are compared.
    Point corners[] = { transform.apply(Point(minX(), minY())), transform.apply(Point(maxX(), minY())),
        transform.apply(Point(maxX(), maxY())), transform.apply(Point(minX(), maxY())) };
    double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
    for (const Point& corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return { left, top, right - left, bottom - top };
}

bool Rect::contains(Point point) const
{
    if (isNull())
        return false;
    // A rectangle of zero width or height therefore contains no point.
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool Rect::contains(Rect other) const
{
    if (isNull() || other.isNull())
        return false;
    // Edges are inclusive here, unlike for points, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(Rect other) const
{
    // Touching rectangles count as intersecting, because their zero-sized overlap is not null.
    return !intersection(other).isNull();
}

std::string Rect::toString() const
{
    if (isNull())
        return "(null)";
    using detail::formatNumber;
    return detail::concat({ "(", formatNumber(origin.x), ", ", formatNumber(origin.y), ", ", formatNumber(size.width),
        "x", formatNumber(size.height), ")" });
}

} // namespace gfx
