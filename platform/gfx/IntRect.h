#pragma once

#include <string>

#include "platform/gfx/IntSize.h"
#include "platform/gfx/Rect.h"

namespace gfx {

// No pixel rectangle made from points reaches past this far on either side of the origin: any size that fits
// within it, and its sides with a margin added, are still ints.
constexpr int kPixelLimit = 1 << 28;

// A whole-pixel position.
struct IntPoint {
    int x { 0 };
    int y { 0 };

    bool operator==(const IntPoint&) const = default;
};

// A rectangle of whole pixels (dirty regions, texture and crop areas); never used for point geometry.
struct IntRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };

    bool operator==(const IntRect&) const = default;

    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    IntSize size() const { return { width, height }; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool contains(IntPoint point) const { return point.x >= x && point.x < maxX() && point.y >= y && point.y < maxY(); }

    // Empty (all zero) when the rectangles do not overlap.
    [[nodiscard]] IntRect intersection(IntRect) const;
    [[nodiscard]] IntRect unionWith(IntRect) const;

    // The smallest pixel rectangle covering the rectangle, held within kPixelLimit; the null or an empty rectangle
    // gives all zero.
    static IntRect enclosing(Rect);
    Rect toRect() const { return { double(x), double(y), double(width), double(height) }; }

    std::string toString() const;
};

} // namespace gfx
