/*
 * Stores path styling in the layer state through changeProperty, and draws and measures the path
 * from whichever state it is handed. Drawing thus follows animated values as well as model ones.
 * The setters keep values as given; unusable ones, such as a line width of zero, are dealt with
 * when drawing.
 */
#include "platform/ui/ShapeLayer.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"

namespace ui {

Ref<ShapeLayer> ShapeLayer::create()
{
    return base::makeRef<ShapeLayer>();
}

void ShapeLayer::setPath(std::optional<gfx::Path> path)
{
    // The path is moved into the state, so this lambda delivers it only on its first run.
    changeProperty("path", [&](LayerState& state) { state.path = std::move(path); });
}

void ShapeLayer::setFillColor(std::optional<gfx::Color> color)
{
    changeProperty("fillColor", [&](LayerState& state) { state.fillColor = color; });
}

void ShapeLayer::setFillRule(gfx::FillRule rule)
{
    changeProperty("fillRule", [&](LayerState& state) { state.fillRule = rule; });
}

void ShapeLayer::setStrokeColor(std::optional<gfx::Color> color)
{
    changeProperty("strokeColor", [&](LayerState& state) { state.strokeColor = color; });
}

void ShapeLayer::setLineWidth(double width)
{
    changeProperty("lineWidth", [&](LayerState& state) { state.lineWidth = width; });
}

void ShapeLayer::setLineCap(gfx::LineCap cap)
{
    changeProperty("lineCap", [&](LayerState& state) { state.lineCap = cap; });
}

void ShapeLayer::setLineJoin(gfx::LineJoin join)
{
    changeProperty("lineJoin", [&](LayerState& state) { state.lineJoin = join; });
}

void ShapeLayer::setMiterLimit(double limit)
{
    changeProperty("miterLimit", [&](LayerState& state) { state.miterLimit = limit; });
}

void ShapeLayer::setLineDashPattern(std::vector<double> pattern)
{
    changeProperty("lineDashPattern", [&](LayerState& state) { state.lineDashPattern = std::move(pattern); });
}

void ShapeLayer::setLineDashPhase(double phase)
{
    changeProperty("lineDashPhase", [&](LayerState& state) { state.lineDashPhase = phase; });
}

// Replaces the base drawing entirely: no contents image is drawn and there is no clip to the
// bounds.
void ShapeLayer::drawContent(gfx::GraphicsContext& context, const LayerState& state, gfx::ResampledCopiesAllowed)
{
    if (!state.path || state.path->isEmpty())
        return;
    // The fill goes first so that the stroke's inner half, which lies over the filled area, stays
    // visible.
    if (state.fillColor && state.fillColor->alpha > 0) {
        context.setFillColor(*state.fillColor);
        context.fillPath(*state.path, state.fillRule);
    }
    if (state.strokeColor && state.strokeColor->alpha > 0 && state.lineWidth > 0) {
        gfx::StrokeStyle style;
        style.lineWidth = state.lineWidth;
        style.cap = state.lineCap;
        style.join = state.lineJoin;
        style.miterLimit = state.miterLimit;
        // A pattern of zero total length would draw nothing at all; treat it as solid.
        double total = 0;
        // Negative lengths count as zero in this sum. A pattern of {0, 0} totals 0 and leaves the
        // dash unset, while {4, 2} totals 6 and is used.
        for (double length : state.lineDashPattern)
            total += std::max(0.0, length);
        if (total > 0) {
            style.dash = state.lineDashPattern;
            style.dashPhase = state.lineDashPhase;
        }
        context.setStrokeStyle(style);
        context.setStrokeColor(*state.strokeColor);
        context.strokePath(*state.path);
    }
}

// Must cover whatever drawContent paints, so a change to the stroke there needs a matching change
// here. Without a path the extent is null, whatever the bounds are.
gfx::Rect ShapeLayer::contentExtent(const LayerState& state) const
{
    if (!state.path || state.path->isEmpty())
        return gfx::Rect::null();
    gfx::Rect box = state.path->bounds();
    if (state.strokeColor && state.lineWidth > 0) {
        // Miter joins can reach miterLimit half-widths from the path.
        double reach
            = state.lineWidth / 2 * (state.lineJoin == gfx::LineJoin::Miter ? std::max(1.0, state.miterLimit) : 1);
        // Negative insets grow the box. A line width of 2 with miter limit 10 gives a reach of 10,
        // so each side moves out by 11; with a round join the reach is 1 and each side moves out
        // by 2.
        box = box.insetBy(-reach - 1, -reach - 1);
    }
    return box;
}

} // namespace ui
