/*
 * Holds the transform operations that need trigonometry, a failure path or string building.
 */
#include "platform/gfx/AffineTransform.h"

#include <cmath>

#include "platform/gfx/detail/Format.h"

namespace gfx {

AffineTransform AffineTransform::makeRotation(double angle)
{
    double cosine = std::cos(angle);
    double sine = std::sin(angle);
    return { cosine, sine, -sine, cosine, 0, 0 };
}

std::optional<AffineTransform> AffineTransform::inverted() const
{
    double det = determinant();
    if (det == 0 || !std::isfinite(det))
        return std::nullopt;
    double ia = d / det;
    double ib = -b / det;
    double ic = -c / det;
    double id = a / det;
    // The translation is solved so that the inverse sends (tx, ty) back to the origin: scale 2
    // with tx 10 has det 4, so ia is 0.5, the new tx is -5, and 10 * 0.5 - 5 is 0.
    return AffineTransform { ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id) };
}

std::string AffineTransform::toString() const
{
    using detail::formatNumber;
    return detail::concat({ "[a ", formatNumber(a), ", b ", formatNumber(b), ", c ", formatNumber(c), ", d ",
        formatNumber(d), ", tx ", formatNumber(tx), ", ty ", formatNumber(ty), "]" });
}

} // namespace gfx
