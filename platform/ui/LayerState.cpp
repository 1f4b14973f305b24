/*
 * Derives a layer's matrices and frame from its stored geometry on each call, so they cannot go
 * stale. Matrices concatenate in the order they act on a point.
 */
#include "platform/ui/LayerState.h"

namespace ui {

gfx::AffineTransform LayerState::transformToSuperlayer() const
{
    gfx::Point anchorInBounds { bounds.origin.x + anchorPoint.x * bounds.size.width,
        bounds.origin.y + anchorPoint.y * bounds.size.height };
    // The anchor goes to the origin first so the transform turns and scales about it. With bounds
    // 100 by 40 at zero, a centred anchor and position (60, 30), corner (0, 0) becomes (-50, -20),
    // then (10, 10).
    auto toAnchor = gfx::AffineTransform::makeTranslation(-anchorInBounds.x, -anchorInBounds.y);
    auto matrix = transform.isIdentity() ? toAnchor : toAnchor.concatenating(transform.affine());
    return matrix.concatenating(gfx::AffineTransform::makeTranslation(position.x, position.y));
}

gfx::AffineTransform LayerState::sublayerMatrix() const
{
    gfx::AffineTransform matrix;
    if (!sublayerTransform.isIdentity()) {
        gfx::Point anchorInBounds { bounds.origin.x + anchorPoint.x * bounds.size.width,
            bounds.origin.y + anchorPoint.y * bounds.size.height };
        matrix = matrix.concatenating(gfx::AffineTransform::makeTranslation(-anchorInBounds.x, -anchorInBounds.y))
                     .concatenating(sublayerTransform.affine())
                     .concatenating(gfx::AffineTransform::makeTranslation(anchorInBounds.x, anchorInBounds.y));
    }
    return matrix;
}

gfx::Rect LayerState::frame() const
{
    return bounds.applying(transformToSuperlayer());
}

} // namespace ui
