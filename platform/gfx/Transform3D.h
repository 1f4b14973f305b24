#pragma once

#include <string>

#include "platform/gfx/AffineTransform.h"

namespace gfx {

// A 4x4 layer transform acting on row vectors [x y z 1], so the translation sits in m41..m43 and m34 holds
// the perspective term (-1/eyeDistance). Composition follows AffineTransform: `t.rotated(...)` puts the
// rotation before t, `t.concatenating(u)` applies t first.
struct Transform3D {
    double m11 { 1 }, m12 { 0 }, m13 { 0 }, m14 { 0 };
    double m21 { 0 }, m22 { 1 }, m23 { 0 }, m24 { 0 };
    double m31 { 0 }, m32 { 0 }, m33 { 1 }, m34 { 0 };
    double m41 { 0 }, m42 { 0 }, m43 { 0 }, m44 { 1 };

    static constexpr Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Turns by `angle` radians about the axis (x, y, z); about (0, 0, 1) it equals the 2D rotation. A zero
    // axis gives the identity.
    static Transform3D makeRotation(double angle, double x, double y, double z);
    static Transform3D fromAffine(const AffineTransform&);

    bool operator==(const Transform3D&) const = default;

    bool isIdentity() const { return *this == Transform3D {}; }
    // True when the transform keeps z = 0 content flat and has no perspective, so affine() loses nothing.
    bool isAffine() const;
    // The orthographic projection onto the z = 0 plane (m11, m12, m21, m22, m41, m42).
    AffineTransform affine() const;

    [[nodiscard]] Transform3D concatenating(const Transform3D& other) const;
    [[nodiscard]] Transform3D translated(double tx, double ty, double tz) const;
    [[nodiscard]] Transform3D scaled(double sx, double sy, double sz) const;
    [[nodiscard]] Transform3D rotated(double angle, double x, double y, double z) const;

    // Maps a point of the z = 0 plane, dividing by w for perspective.
    Point apply(Point) const;

    std::string toString() const;
};

} // namespace gfx
