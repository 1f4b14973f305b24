/*
 * Gives the geometry a layer's own drawing is built from. The background fill goes from user space
 * to whole device pixels, cuts out the hidden ones there and maps the remaining pieces back; where
 * that cannot be done it fills the whole shape, which later opaque drawing covers anyway.
 */
#include "platform/ui/render/LayerShapes.h"

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ContentsPlacement.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui::render {

gfx::Path boundsPath(const LayerState& state)
{
    if (state.cornerRadius > 0)
        return gfx::Path::roundedRect(state.bounds, state.cornerRadius);
    return gfx::Path::rect(state.bounds);
}

std::optional<gfx::Rect> opaqueContentsRect(const Layer& layer, const LayerState& state)
{
    if (!state.contents || state.contents->hasAlpha() || dynamic_cast<const ShapeLayer*>(&layer)
        || dynamic_cast<const GradientLayer*>(&layer))
        return std::nullopt;
    // An image of size 100 at scale 2 comes out 200 wide with contentsScale 1, and 100 wide with
    // contentsScale 2. The floor keeps a zero scale from dividing by zero.
    gfx::Size natural = state.contents->size() * state.contents->scale() * (1 / std::max(state.contentsScale, 1e-6));
    if (natural.width <= 0 || natural.height <= 0)
        return std::nullopt;
    gfx::Rect rect = placeContents(state.bounds, natural, state.contentsGravity);
    if (rect.isNull() || rect.isEmpty())
        return std::nullopt;
    return rect;
}

void fillBackground(gfx::GraphicsContext& context, const LayerState& state, std::vector<gfx::IntRect> hidden)
{
    gfx::Path shape = boundsPath(state);
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    // Rotation would break the match between rectangles and device pixels, and a flip would swap
    // the sides compared below, so both fill the whole shape.
    if (hidden.empty() || state.cornerRadius > 0 || !axisAligned(deviceFromUser) || deviceFromUser.a <= 0
        || deviceFromUser.d <= 0 || !userFromDevice) {
        context.fillPath(shape);
        return;
    }
    gfx::Rect bounds = state.bounds.standardized();
    gfx::IntRect target = gfx::IntRect::enclosing(bounds.applying(deviceFromUser));
    std::erase_if(hidden, [&](gfx::IntRect rect) { return rect.intersection(target).isEmpty(); });
    if (target.isEmpty() || hidden.empty()) {
        context.fillPath(shape);
        return;
    }
    auto rest = uncoveredPieces(hidden, target);
    if (!rest) {
        context.fillPath(shape);
        return;
    }
    gfx::Path pieces;
    for (auto piece : *rest) {
        // Sides inside the bounds fall on whole device pixels; the others are the bounds' sides.
        gfx::Point from = userFromDevice->apply(gfx::Point { double(piece.x), double(piece.y) });
        gfx::Point to = userFromDevice->apply(gfx::Point { double(piece.maxX()), double(piece.maxY()) });
        // With scale 2 and bounds starting at 0.25, the device edge is 0.5 and target starts at 0.
        // A piece at x 0 takes 0.25 as its left side, not 0, so that pixel keeps its half
        // coverage.
        double left = piece.x == target.x ? bounds.minX() : from.x;
        double top = piece.y == target.y ? bounds.minY() : from.y;
        double right = piece.maxX() == target.maxX() ? bounds.maxX() : to.x;
        double bottom = piece.maxY() == target.maxY() ? bounds.maxY() : to.y;
        pieces.moveTo({ left, top });
        pieces.lineTo({ right, top });
        pieces.lineTo({ right, bottom });
        pieces.lineTo({ left, bottom });
        pieces.closeSubpath();
    }
    // Nothing is left to fill when the hidden rectangles take up the whole target.
    if (!pieces.isEmpty())
        context.fillPath(pieces);
}

} // namespace ui::render
