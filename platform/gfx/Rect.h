#pragma once

#include <string>

#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Size.h"

namespace gfx {

// A rectangle with an origin and a size, y down. A size may be negative; the accessors below work on the
// standardized rectangle. The null rectangle is "no rectangle at all" (the result of intersecting disjoint
// rectangles); an empty rectangle has a zero width or height, or is null.
struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(Point origin, Size size)
        : origin(origin)
        , size(size)
    {
    }
    constexpr Rect(double x, double y, double width, double height)
        : origin(x, y)
        , size(width, height)
    {
    }

    static constexpr Rect zero() { return {}; }
    static Rect null();
    static Rect infinite();

    bool operator==(const Rect&) const = default;

    bool isNull() const;
    bool isEmpty() const;
    bool isInfinite() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    double width() const;
    double height() const;
    Point center() const { return { midX(), midY() }; }

    [[nodiscard]] Rect standardized() const;
    // Shrinks by dx on the left and right and dy at the top and bottom (grows when negative); a result with
    // a negative width or height is the null rectangle.
    [[nodiscard]] Rect insetBy(double dx, double dy) const;
    // Edge insets are applied as given, without standardizing or clamping.
    [[nodiscard]] Rect inset(EdgeInsets) const;
    [[nodiscard]] Rect offsetBy(double dx, double dy) const;
    // Null when the rectangles do not meet; rectangles that only touch give a zero-width or zero-height
    // rectangle on the shared edge.
    [[nodiscard]] Rect intersection(Rect) const;
    // The smallest rectangle holding both; the null rectangle is ignored.
    [[nodiscard]] Rect unionWith(Rect) const;
    // Origin rounded down and far corner rounded up to whole numbers.
    [[nodiscard]] Rect integral() const;
    // The bounding box of the four transformed corners.
    [[nodiscard]] Rect applying(const AffineTransform&) const;

    // Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool contains(Point) const;
    bool contains(Rect) const;
    bool intersects(Rect) const;

    std::string toString() const;
};

} // namespace gfx
