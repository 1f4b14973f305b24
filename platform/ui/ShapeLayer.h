#pragma once

#include "platform/ui/Layer.h"

namespace ui {

// A layer that draws a path (the platform's shape layer): filled with the fill colour by the fill rule, then
// stroked centred on the path with the stroke colour, width, caps, joins and dash pattern. The path is in the
// layer's bounds space and is not clipped to the bounds.
class ShapeLayer final : public Layer {
public:
    static Ref<ShapeLayer> create();

    const std::optional<gfx::Path>& path() const { return model().path; }
    void setPath(std::optional<gfx::Path>);
    // Unset means no fill; the default is opaque black.
    const std::optional<gfx::Color>& fillColor() const { return model().fillColor; }
    void setFillColor(std::optional<gfx::Color>);
    gfx::FillRule fillRule() const { return model().fillRule; }
    void setFillRule(gfx::FillRule);
    // Unset (the default) means no stroke.
    const std::optional<gfx::Color>& strokeColor() const { return model().strokeColor; }
    void setStrokeColor(std::optional<gfx::Color>);
    double lineWidth() const { return model().lineWidth; }
    void setLineWidth(double);
    gfx::LineCap lineCap() const { return model().lineCap; }
    void setLineCap(gfx::LineCap);
    gfx::LineJoin lineJoin() const { return model().lineJoin; }
    void setLineJoin(gfx::LineJoin);
    double miterLimit() const { return model().miterLimit; }
    void setMiterLimit(double);
    // Alternating painted and skipped lengths; empty draws a solid line.
    const std::vector<double>& lineDashPattern() const { return model().lineDashPattern; }
    void setLineDashPattern(std::vector<double>);
    double lineDashPhase() const { return model().lineDashPhase; }
    void setLineDashPhase(double);

    void drawContent(gfx::GraphicsContext&, const LayerState&, gfx::ResampledCopiesAllowed) override;
    gfx::Rect contentExtent(const LayerState&) const override;
};

} // namespace ui
