#pragma once

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace ui {
class ShapeLayer;
}

// The eyedropper's loupe: a ring whose upper half shows the colour under it and whose lower half the picker's
// starting colour, with a small square marking the sampled point. Setting a field lays it out again. Main
// thread.
class LMColorMagnifier final : public ui::View {
public:
    static Ref<LMColorMagnifier> create(gfx::Rect frame = {});
    explicit LMColorMagnifier(gfx::Rect frame);

    gfx::Color color() const { return m_color; }
    void setColor(gfx::Color);
    gfx::Color originalColor() const { return m_originalColor; }
    void setOriginalColor(gfx::Color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double);
    bool showsShadow() const { return m_showsShadow; }
    void setShowsShadow(bool);

    // Raised and grown while dragged; back to rest otherwise (a spring either way).
    void setLifted(bool lifted);
    static gfx::AffineTransform liftedTransform(double height);

    const Ref<ui::ShapeLayer>& outlineLayer() const { return m_outlineLayer; }
    const Ref<ui::ShapeLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const Ref<ui::ShapeLayer>& originalColorLayer() const { return m_originalColorLayer; }
    const Ref<ui::ShapeLayer>& currentColorLayer() const { return m_currentColorLayer; }
    const Ref<ui::ShapeLayer>& centerRectLayer() const { return m_centerRectLayer; }
    const Ref<ui::ShapeLayer>& centerOutlineLayer() const { return m_centerOutlineLayer; }

    void layoutSubviews() override;

private:
    void relayout();

    gfx::Color m_color { gfx::Color::black() };
    gfx::Color m_originalColor { gfx::Color::black() };
    double m_lineWidth { 12 };
    bool m_showsShadow { false };
    Ref<ui::ShapeLayer> m_outlineLayer;
    Ref<ui::ShapeLayer> m_backgroundLayer;
    Ref<ui::ShapeLayer> m_originalColorLayer;
    Ref<ui::ShapeLayer> m_currentColorLayer;
    Ref<ui::ShapeLayer> m_centerRectLayer;
    Ref<ui::ShapeLayer> m_centerOutlineLayer;
};
