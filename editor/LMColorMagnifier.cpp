/*
 * Draws a loupe out of six stroked shape layers: a thin outline, a wide band, two half rings lying
 * on that band and two small squares at the centre. The setters store a value and pass through
 * relayout(), which recomputes the paths, widths and colours from the bounds and fields, so no
 * layer is updated on its own. Lifting works apart from this, through the view's transform, and
 * leaves the bounds that relayout() reads unchanged.
 */
#include "editor/LMColorMagnifier.h"

#include <cmath>

#include "platform/gfx/Path.h"
#include "platform/gfx/StrokeStyle.h"
#include "platform/ui/ShapeLayer.h"

namespace {

Ref<ui::ShapeLayer> makeRingLayer()
{
    auto layer = ui::ShapeLayer::create();
    // With a clear fill a path shows as its stroke alone, so the rings stay open in the middle.
    layer->setFillColor(gfx::Color::clear());
    layer->setLineCap(gfx::LineCap::Square);
    return layer;
}

gfx::Path arc(gfx::Point center, double radius, double start, double end, gfx::ArcDirection direction)
{
    gfx::Path path;
    path.addArc(center, radius, start, end, direction);
    return path;
}

gfx::Path squareAround(gfx::Point center, double side)
{
    return gfx::Path::rect({ center.x - side / 2, center.y - side / 2, side, side });
}

} // namespace

Ref<LMColorMagnifier> LMColorMagnifier::create(gfx::Rect frame)
{
    return base::makeRef<LMColorMagnifier>(frame);
}

LMColorMagnifier::LMColorMagnifier(gfx::Rect frame)
    : ui::View(frame)
    , m_outlineLayer(makeRingLayer())
    , m_backgroundLayer(makeRingLayer())
    , m_originalColorLayer(makeRingLayer())
    , m_currentColorLayer(makeRingLayer())
    , m_centerRectLayer(makeRingLayer())
    , m_centerOutlineLayer(makeRingLayer())
{
    setBackgroundColor(gfx::Color::clear());
    setAccessibilityIdentifier("colorHandle");
    // Later sublayers draw over earlier ones: the black band has to come before the two half rings
    // it frames.
    for (auto* layer : { &m_outlineLayer, &m_backgroundLayer, &m_originalColorLayer, &m_currentColorLayer,
             &m_centerRectLayer, &m_centerOutlineLayer })
        this->layer().addSublayer(*layer);
    relayout();
}

void LMColorMagnifier::setColor(gfx::Color color)
{
    m_color = color;
    relayout();
}

void LMColorMagnifier::setOriginalColor(gfx::Color color)
{
    m_originalColor = color;
    relayout();
}

void LMColorMagnifier::setLineWidth(double width)
{
    m_lineWidth = width;
    relayout();
}

void LMColorMagnifier::setShowsShadow(bool shows)
{
    m_showsShadow = shows;
    relayout();
}

// Every path is computed from the bounds, so a new size needs all of them rebuilt.
void LMColorMagnifier::layoutSubviews()
{
    ui::View::layoutSubviews();
    relayout();
}

void LMColorMagnifier::relayout()
{
    auto bounds = this->bounds();
    double width = bounds.width();
    gfx::Point c = bounds.center();
    double lw = m_lineWidth;
    // The strokes meet without gaps. At width 100 and line width 12, r is 42: the half rings cover
    // 36 to 48, the black band (14 wide) 35 to 49 and the white outline 49 to 50, leaving a
    // one-point black edge on both sides of the colours.
    double r = width / 2 - 2 - lw / 2;
    for (auto* layer : { &m_outlineLayer, &m_backgroundLayer, &m_originalColorLayer, &m_currentColorLayer,
             &m_centerRectLayer, &m_centerOutlineLayer })
        (*layer)->setFrame(bounds);

    m_outlineLayer->setPath(arc(c, width / 2 - 0.5, 0, 2 * M_PI, gfx::ArcDirection::Clockwise));
    m_outlineLayer->setLineWidth(1);
    m_outlineLayer->setStrokeColor(gfx::Color::white());
    m_backgroundLayer->setPath(arc(c, r, 0, 2 * M_PI, gfx::ArcDirection::Clockwise));
    m_backgroundLayer->setLineWidth(lw + 2);
    m_backgroundLayer->setStrokeColor(gfx::Color::black());
    // Angles grow clockwise on screen: from 0 to pi against them runs over the top.
    m_currentColorLayer->setPath(arc(c, r, 0, M_PI, gfx::ArcDirection::CounterClockwise));
    m_currentColorLayer->setLineWidth(lw);
    m_currentColorLayer->setStrokeColor(m_color);
    m_originalColorLayer->setPath(arc(c, r, 0, M_PI, gfx::ArcDirection::Clockwise));
    m_originalColorLayer->setLineWidth(lw);
    m_originalColorLayer->setStrokeColor(m_originalColor);
    // Strokes straddle their path: the black square covers 2.5 to 3.5 points from the centre and
    // the white one 3.5 to 4.5, so the mark shows on dark and light colours.
    m_centerRectLayer->setPath(squareAround(c, 6));
    m_centerRectLayer->setLineWidth(1);
    m_centerRectLayer->setStrokeColor(gfx::Color::black());
    m_centerOutlineLayer->setPath(squareAround(c, 8));
    m_centerOutlineLayer->setLineWidth(1);
    m_centerOutlineLayer->setStrokeColor(gfx::Color::white());

    if (m_showsShadow) {
        layer().setShadowColor(gfx::Color::black());
        layer().setShadowOpacity(0.3);
        layer().setShadowOffset({ 0, bounds.height() * 0.125 });
        layer().setShadowRadius(4);
    } else {
        layer().setShadowColor(std::nullopt);
        layer().setShadowOpacity(0);
    }
    // The shadow falls outside the bounds and would be cut off by masking.
    layer().setMasksToBounds(false);
}

gfx::AffineTransform LMColorMagnifier::liftedTransform(double height)
{
    return gfx::AffineTransform::makeScale(1.25, 1.25).translated(0, -height / 8);
}

void LMColorMagnifier::setLifted(bool lifted)
{
    // A vertical scale above 1 means the loupe is already lifted, so repeated calls during a drag
    // don't restart the spring.
    if (lifted && transform().d > 1)
        return;
    auto target = lifted ? liftedTransform(bounds().height()) : gfx::AffineTransform();
    ui::View::animateWithSpring(0.15, 0, 1.0, 0.6, [this, target] { setTransform(target); });
}
