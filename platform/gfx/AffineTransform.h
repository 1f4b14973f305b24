#pragma once

#include <optional>
#include <string>

#include "platform/gfx/Point.h"
#include "platform/gfx/Size.h"

namespace gfx {

// A 2D affine transform acting on row vectors: [x' y' 1] = [x y 1] * | a  b  0 |
//                                                                     | c  d  0 |
//                                                                     | tx ty 1 |
// so x' = a·x + c·y + tx and y' = b·x + d·y + ty. `t.rotated(r)`, `t.scaled(...)` and `t.translated(...)`
// put the new step BEFORE t; `t.concatenating(u)` applies t first, then u.
struct AffineTransform {
    double a { 1 };
    double b { 0 };
    double c { 0 };
    double d { 1 };
    double tx { 0 };
    double ty { 0 };

    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a, double b, double c, double d, double tx, double ty)
        : a(a)
        , b(b)
        , c(c)
        , d(d)
        , tx(tx)
        , ty(ty)
    {
    }

    static constexpr AffineTransform identity() { return {}; }
    static constexpr AffineTransform makeTranslation(double tx, double ty) { return { 1, 0, 0, 1, tx, ty }; }
    static constexpr AffineTransform makeScale(double sx, double sy) { return { sx, 0, 0, sy, 0, 0 }; }
    // Positive angles (radians) turn clockwise on a y-down screen.
    static AffineTransform makeRotation(double angle);

    bool operator==(const AffineTransform&) const = default;

    bool isIdentity() const { return *this == AffineTransform {}; }
    double determinant() const { return a * d - b * c; }

    // This transform followed by `other`.
    [[nodiscard]] constexpr AffineTransform concatenating(const AffineTransform& other) const
    {
        return { a * other.a + b * other.c, a * other.b + b * other.d, c * other.a + d * other.c,
            c * other.b + d * other.d, tx * other.a + ty * other.c + other.tx, tx * other.b + ty * other.d + other.ty };
    }
    [[nodiscard]] AffineTransform translated(double dx, double dy) const
    {
        return makeTranslation(dx, dy).concatenating(*this);
    }
    [[nodiscard]] AffineTransform scaled(double sx, double sy) const { return makeScale(sx, sy).concatenating(*this); }
    [[nodiscard]] AffineTransform rotated(double angle) const { return makeRotation(angle).concatenating(*this); }
    // None when the transform is singular (determinant zero or not finite).
    [[nodiscard]] std::optional<AffineTransform> inverted() const;

    constexpr Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    constexpr Size applyToSize(Size s) const { return { a * s.width + c * s.height, b * s.width + d * s.height }; }

    std::string toString() const;
};

inline Point Point::applying(const AffineTransform& t) const
{
    return t.apply(*this);
}
inline Size Size::applying(const AffineTransform& t) const
{
    return t.applyToSize(*this);
}

} // namespace gfx
