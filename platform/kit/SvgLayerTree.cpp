/*
 * Builds UI layer trees in two ways: from parsed SVG nodes, or by duplicating layers that already
 * exist. Both functions create one layer per node, choose its type, set its properties, then call
 * themselves for the children, so recursion goes as deep as the tree. They share no state.
 */
#include "platform/kit/SvgLayerTree.h"

#include "platform/gfx/SvgLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

namespace kit {

Ref<ui::Layer> makeLayerTree(const gfx::SvgLayer& svgLayer)
{
    Ref<ui::Layer> layer;
    if (svgLayer.kind == gfx::SvgNode::Kind::Shape) {
        auto shape = ui::ShapeLayer::create();
        shape->setPath(svgLayer.path);
        // Of the node's style only the fill rule is read, since it decides which enclosed areas
        // stay holes.
        shape->setFillColor(gfx::Color::black());
        shape->setFillRule(svgLayer.style.fillRule);
        layer = shape;
    } else {
        layer = ui::Layer::create();
    }
    layer->setFrame(svgLayer.frame);
    layer->setName(svgLayer.id);
    for (const auto& sublayer : svgLayer.sublayers)
        layer->addSublayer(makeLayerTree(sublayer));
    return layer;
}

Ref<ui::Layer> copyLayerTree(const ui::Layer& source)
{
    Ref<ui::Layer> copy;
    // A layer of another subclass takes the plain branch and loses whatever that subclass adds.
    if (auto* shape = dynamic_cast<const ui::ShapeLayer*>(&source)) {
        auto shapeCopy = ui::ShapeLayer::create();
        // Properties are carried over one by one, so one not listed here keeps its default in the
        // copy.
        shapeCopy->setPath(shape->path());
        shapeCopy->setFillColor(shape->fillColor());
        shapeCopy->setFillRule(shape->fillRule());
        shapeCopy->setStrokeColor(shape->strokeColor());
        shapeCopy->setLineWidth(shape->lineWidth());
        shapeCopy->setLineCap(shape->lineCap());
        shapeCopy->setLineJoin(shape->lineJoin());
        shapeCopy->setMiterLimit(shape->miterLimit());
        shapeCopy->setLineDashPattern(shape->lineDashPattern());
        shapeCopy->setLineDashPhase(shape->lineDashPhase());
        copy = shapeCopy;
    } else {
        copy = ui::Layer::create();
    }
    copy->setBounds(source.bounds());
    copy->setAnchorPoint(source.anchorPoint());
    copy->setPosition(source.position());
    copy->setTransform(source.transform());
    copy->setSublayerTransform(source.sublayerTransform());
    copy->setOpacity(source.opacity());
    copy->setHidden(source.isHidden());
    copy->setMasksToBounds(source.masksToBounds());
    copy->setBackgroundColor(source.backgroundColor());
    copy->setName(source.name());
    // Children are copied, not re-added, so the source tree keeps its own.
    for (const auto& sublayer : source.sublayers())
        copy->addSublayer(copyLayerTree(*sublayer));
    return copy;
}

} // namespace kit
