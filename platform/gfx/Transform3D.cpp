/*
 * Builds and combines 4x4 matrices for row vectors, so the left factor of a product acts first.
 * The translated, scaled and rotated methods rely on this: they build a simple matrix and put it
 * to the left of the existing one. Converting to 2D copies six fields and drops the others, and
 * isAffine tells beforehand whether that loses anything.
 */
#include "platform/gfx/Transform3D.h"

#include <cmath>

#include "platform/gfx/detail/Format.h"

namespace gfx {

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz)
{
    Transform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz)
{
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double angle, double x, double y, double z)
{
    double length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction, and dividing by its length would fill the matrix with NaN.
    // Infinite or NaN components also end here and give the identity.
    if (length == 0 || !std::isfinite(length))
        return {};
    x /= length;
    y /= length;
    z /= length;
    double c = std::cos(angle);
    double s = std::sin(angle);
    double t = 1 - c;
    // The transpose of the right-handed axis-angle matrix, because points are row vectors; about z this
    // matches AffineTransform::makeRotation.
    Transform3D r;
    // A quarter turn about z gives m12 = 1 and m21 = -1, so (1, 0) goes to (0, 1).
    r.m11 = t * x * x + c;
    r.m12 = t * x * y + s * z;
    r.m13 = t * x * z - s * y;
    r.m21 = t * x * y - s * z;
    r.m22 = t * y * y + c;
    r.m23 = t * y * z + s * x;
    r.m31 = t * x * z + s * y;
    r.m32 = t * y * z - s * x;
    r.m33 = t * z * z + c;
    return r;
}

Transform3D Transform3D::fromAffine(const AffineTransform& affine)
{
    // The fields not set keep their identity values, so isAffine holds for the result.
    Transform3D t;
    t.m11 = affine.a;
    t.m12 = affine.b;
    t.m21 = affine.c;
    t.m22 = affine.d;
    t.m41 = affine.tx;
    t.m42 = affine.ty;
    return t;
}

bool Transform3D::isAffine() const
{
    // The comparisons are exact: a z scale of 2, or a rounding residue in one of these fields,
    // makes the answer false.
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 && m43 == 0
        && m44 == 1;
}

AffineTransform Transform3D::affine() const
{
    return { m11, m12, m21, m22, m41, m42 };
}

Transform3D Transform3D::concatenating(const Transform3D& o) const
{
    const double a[4][4]
        = { { m11, m12, m13, m14 }, { m21, m22, m23, m24 }, { m31, m32, m33, m34 }, { m41, m42, m43, m44 } };
    const double b[4][4] = { { o.m11, o.m12, o.m13, o.m14 }, { o.m21, o.m22, o.m23, o.m24 },
        { o.m31, o.m32, o.m33, o.m34 }, { o.m41, o.m42, o.m43, o.m44 } };
    double r[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    }
    return { r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3], r[2][0], r[2][1], r[2][2], r[2][3],
        r[3][0], r[3][1], r[3][2], r[3][3] };
}

Transform3D Transform3D::translated(double tx, double ty, double tz) const
{
    // On a transform that scales by 2, translated(10, 0, 0) sends x = 1 to 22, because the move is
    // scaled too.
    return makeTranslation(tx, ty, tz).concatenating(*this);
}

Transform3D Transform3D::scaled(double sx, double sy, double sz) const
{
    return makeScale(sx, sy, sz).concatenating(*this);
}

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const
{
    return makeRotation(angle, x, y, z).concatenating(*this);
}

Point Transform3D::apply(Point p) const
{
    double x = p.x * m11 + p.y * m21 + m41;
    double y = p.x * m12 + p.y * m22 + m42;
    // The third row is left out because z is 0. With m14 = 0.1 on an identity, the point (10, 0)
    // gets w = 2 and lands on (5, 0).
    double w = p.x * m14 + p.y * m24 + m44;
    if (w == 1)
        return { x, y };
    return { x / w, y / w };
}

std::string Transform3D::toString() const
{
    using detail::formatNumber;
    const double values[16] = { m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44 };
    std::string text = "[";
    for (int i = 0; i < 16; ++i) {
        text += formatNumber(values[i]);
        text += i == 15 ? "]" : (i % 4 == 3 ? "; " : " ");
    }
    return text;
}

} // namespace gfx
