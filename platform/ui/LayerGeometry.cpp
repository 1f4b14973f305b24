/*
 * Solves for a layer's position and bounds from a wanted frame or anchor point, and converts
 * points and rectangles between layers. Conversions climb from each layer to the root with
 * transformToRoot, then descend through the inverse of the target's matrix. All of this reads the
 * model values, so a running animation does not affect the results.
 */
#include "platform/ui/Layer.h"

#include <cmath>

namespace ui {

// Keeps the bounds origin, anchor point and transform. The size is found first, because the box's
// offset from the position depends on it.
void Layer::setFrame(gfx::Rect frame)
{
    frame = frame.standardized();
    gfx::Rect current = m_model.frame();
    gfx::Size size = m_model.bounds.size;
    if (m_model.transform.isIdentity()) {
        size = frame.size;
    } else {
        // The frame is the transformed bounds' bounding box: scale the bounds by how much the box grows on
        // each axis, which is exact for scales, flips and quarter turns.
        gfx::AffineTransform linear = m_model.transform.affine();
        linear.tx = linear.ty = 0;
        gfx::Size boxOfUnitWidth = gfx::Rect(0, 0, 1, 0).applying(linear).size;
        gfx::Size boxOfUnitHeight = gfx::Rect(0, 0, 0, 1).applying(linear).size;
        // After a quarter turn the box's width comes from the bounds' height. With bounds 100 by
        // 50 the box is 50 by 100; asking for 50 by 200 gives factors 1 and 2, swapped to 2 and 1,
        // so the bounds become 200 by 50.
        bool swapsAxes = boxOfUnitWidth.height > boxOfUnitWidth.width && boxOfUnitHeight.width > boxOfUnitHeight.height;
        double widthFactor = current.size.width > 0 ? frame.size.width / current.size.width : 1;
        double heightFactor = current.size.height > 0 ? frame.size.height / current.size.height : 1;
        if (swapsAxes)
            std::swap(widthFactor, heightFactor);
        size = { size.width * widthFactor, size.height * heightFactor };
        if (current.size.width <= 0 || current.size.height <= 0)
            size = frame.size;
    }
    gfx::Rect bounds { m_model.bounds.origin, size };
    // Place the position so the new bounding box lands on the frame's origin.
    LayerState placed = m_model;
    placed.bounds = bounds;
    // At position zero the box origin is its offset from the position. An untransformed 100 by 40
    // layer with a centred anchor gives (-50, -20), so frame origin (10, 10) needs position (60,
    // 30).
    placed.position = { 0, 0 };
    gfx::Rect box = placed.frame();
    gfx::Point position { frame.origin.x - box.origin.x, frame.origin.y - box.origin.y };
    setPosition(position);
    setBounds(bounds);
}

// Moves the position by the anchor's shift, taken through the transform, so the layer stays where
// it appears and its frame does not change.
void Layer::setAnchorPointKeepingPosition(gfx::Point anchorPoint)
{
    gfx::Point oldAnchor = m_model.anchorPoint;
    gfx::Size shift { (anchorPoint.x - oldAnchor.x) * m_model.bounds.size.width,
        (anchorPoint.y - oldAnchor.y) * m_model.bounds.size.height };
    gfx::AffineTransform linear = m_model.transform.affine();
    gfx::Size moved = shift.applying(linear);
    gfx::Point position = m_model.position;
    setAnchorPoint(anchorPoint);
    setPosition({ position.x + moved.width, position.y + moved.height });
}

gfx::AffineTransform Layer::transformToRoot() const
{
    gfx::AffineTransform matrix;
    const Layer* layer = this;
    while (true) {
        matrix = matrix.concatenating(layer->m_model.transformToSuperlayer());
        if (layer->m_superlayer) {
            matrix = matrix.concatenating(layer->m_superlayer->m_model.sublayerMatrix());
            layer = layer->m_superlayer;
        } else if (layer->m_maskOwner) {
            // A mask is placed directly in its owner's bounds space, so the owner's sublayer
            // matrix is left out.
            layer = layer->m_maskOwner;
        } else {
            // The root's own placement is not part of its space: undo it.
            auto rootPlacement = layer->m_model.transformToSuperlayer().inverted();
            return rootPlacement ? matrix.concatenating(*rootPlacement) : matrix;
        }
    }
}

namespace {

    // A null target means the root's space. The result has meaning only when both layers lead up
    // to the same root; a target that cannot be inverted leaves the result in root space.
    gfx::AffineTransform fromSpaceToSpace(const Layer& from, const Layer* to)
    {
        gfx::AffineTransform toRoot = from.transformToRoot();
        if (!to)
            return toRoot;
        auto fromRoot = to->transformToRoot().inverted();
        return fromRoot ? toRoot.concatenating(*fromRoot) : toRoot;
    }

} // namespace

gfx::Point Layer::convertPointToLayer(gfx::Point point, const Layer* layer) const
{
    return fromSpaceToSpace(*this, layer).apply(point);
}

gfx::Point Layer::convertPointFromLayer(gfx::Point point, const Layer* layer) const
{
    if (!layer) {
        auto inverse = transformToRoot().inverted();
        return inverse ? inverse->apply(point) : point;
    }
    return layer->convertPointToLayer(point, this);
}

gfx::Rect Layer::convertRectToLayer(gfx::Rect rect, const Layer* layer) const
{
    return rect.applying(fromSpaceToSpace(*this, layer));
}

gfx::Rect Layer::convertRectFromLayer(gfx::Rect rect, const Layer* layer) const
{
    if (!layer) {
        auto inverse = transformToRoot().inverted();
        return inverse ? rect.applying(*inverse) : rect;
    }
    return layer->convertRectToLayer(rect, this);
}

} // namespace ui
