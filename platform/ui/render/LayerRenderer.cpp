#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"

namespace ui {

namespace {

// Largest side of the offscreen bitmap a mask is drawn into; bigger masks are drawn at a lower density.
constexpr double kMaxMaskPixels = 4096;

bool castsShadow(const LayerState& state)
{
    return state.shadowOpacity > 0 && state.shadowColor && state.shadowColor->alpha > 0;
}

// How far a shadow reaches past what casts it: the blur spreads about three sigmas (sigma = radius).
gfx::Rect shadowExtent(const LayerState& state, gfx::Rect extent)
{
    double reach = 3 * std::max(0.0, state.shadowRadius) + 2;
    return extent.offsetBy(state.shadowOffset.width, state.shadowOffset.height).insetBy(-reach, -reach);
}

gfx::Path boundsPath(const LayerState& state)
{
    if (state.cornerRadius > 0)
        return gfx::Path::roundedRect(state.bounds, state.cornerRadius);
    return gfx::Path::rect(state.bounds);
}

// Back-facing means the layer's own turn about x or y has flipped its front away from the viewer.
bool facesAway(const LayerState& state)
{
    return state.transform.m33 < 0;
}

double linearScale(const gfx::AffineTransform& t)
{
    return std::sqrt(std::abs(t.determinant()));
}

} // namespace

void LayerRenderer::render(Layer& layer, gfx::GraphicsContext& context)
{
    auto node = buildNode(layer);
    if (!node)
        return;
    paint(*node, context, gfx::AffineTransform {});
}

std::optional<LayerRenderer::Node> LayerRenderer::buildNode(Layer& layer)
{
    Node node;
    node.layer = &layer;
    if (layer.hasAnimations()) {
        node.presentation = layer.presentationAt(m_time);
        node.state = &*node.presentation;
    } else {
        node.state = &layer.model();
    }
    const LayerState& state = *node.state;
    if (state.hidden || state.opacity <= 0)
        return std::nullopt;
    if (!state.isDoubleSided && facesAway(state))
        return std::nullopt;

    gfx::Rect extent = layer.contentExtent(state);
    gfx::AffineTransform sublayerMatrix = state.sublayerMatrix();
    for (auto& sublayer : layer.sublayers()) {
        auto child = buildNode(*sublayer);
        if (!child)
            continue;
        child->toParent = child->state->transformToSuperlayer().concatenating(sublayerMatrix);
        if (!child->extent.isNull() && !child->extent.isEmpty())
            extent = extent.unionWith(child->extent.applying(child->toParent));
        node.children.push_back(std::move(*child));
    }
    if (state.masksToBounds)
        extent = extent.intersection(state.bounds);

    if (auto& mask = layer.mask()) {
        auto maskNode = buildNode(*mask);
        // A mask that draws nothing lets nothing through.
        if (!maskNode)
            return std::nullopt;
        maskNode->toParent = maskNode->state->transformToSuperlayer();
        extent = extent.intersection(maskNode->extent.applying(maskNode->toParent));
        node.mask = std::make_unique<Node>(std::move(*maskNode));
    }
    if (extent.isNull() || extent.isEmpty())
        return std::nullopt;
    if (castsShadow(state))
        extent = extent.unionWith(shadowExtent(state, extent));
    node.extent = extent;
    return node;
}

void LayerRenderer::paint(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    const LayerState& state = *node.state;
    gfx::Rect clip = context.clipBoundingBox();
    if (!clip.intersects(node.extent))
        return;

    gfx::GraphicsStateSaver saver(context);
    if (node.mask)
        applyMask(*node.mask, context, userToBase);
    if (state.masksToBounds)
        context.clip(boundsPath(state));

    bool shadow = castsShadow(state);
    bool group = state.opacity < 1 || shadow || node.mask;
    if (group) {
        // The offscreen picture only needs to cover what the subtree draws.
        context.clipToRect(node.extent);
        context.setAlpha(std::clamp(state.opacity, 0.0, 1.0));
        if (shadow) {
            gfx::Size offset = state.shadowOffset.applying(userToBase);
            double sigma = std::max(0.0, state.shadowRadius) * linearScale(userToBase);
            double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
            context.setShadow(gfx::Shadow { offset, 2 * sigma, state.shadowColor->withAlpha(alpha) });
        }
        context.beginTransparencyLayer();
    }

    paintOwnContent(node, context);
    for (auto& child : node.children) {
        gfx::GraphicsStateSaver childSaver(context);
        context.concatCTM(child.toParent);
        paint(child, context, child.toParent.concatenating(userToBase));
    }

    if (state.borderWidth > 0 && state.borderColor.alpha > 0) {
        // The border is the ring between the rounded bounds and the same shape inset by its width.
        gfx::Path ring = boundsPath(state);
        gfx::Rect inner = state.bounds.insetBy(state.borderWidth, state.borderWidth);
        if (!inner.isNull() && !inner.isEmpty()) {
            double innerRadius = std::max(0.0, state.cornerRadius - state.borderWidth);
            ring.addPath(innerRadius > 0 ? gfx::Path::roundedRect(inner, innerRadius) : gfx::Path::rect(inner));
        }
        context.setFillColor(state.borderColor);
        context.fillPath(ring, gfx::FillRule::EvenOdd);
    }

    if (group)
        context.endTransparencyLayer();
}

void LayerRenderer::paintOwnContent(Node& node, gfx::GraphicsContext& context)
{
    const LayerState& state = *node.state;
    if (state.backgroundColor && state.backgroundColor->alpha > 0) {
        context.setFillColor(*state.backgroundColor);
        context.fillPath(boundsPath(state));
    }
    node.layer->drawContent(context, state);
}

void LayerRenderer::applyMask(Node& maskNode, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    gfx::Rect maskRect = maskNode.extent.applying(maskNode.toParent).intersection(context.clipBoundingBox());
    if (maskRect.isNull() || maskRect.isEmpty()) {
        context.clipToRect(gfx::Rect::zero());
        return;
    }
    maskRect = maskRect.integral();
    // Draw the mask at the density the owner is drawn at, so its edges stay sharp.
    double density = linearScale(context.ctm());
    double largestSide = std::max(maskRect.size.width, maskRect.size.height) * density;
    if (largestSide > kMaxMaskPixels)
        density *= kMaxMaskPixels / largestSide;
    auto bitmap = gfx::BitmapContext::create(maskRect.size, std::max(density, 0.01));
    if (!bitmap.hasValue())
        return;
    auto& maskContext = bitmap.value()->context();
    maskContext.translate(-maskRect.origin.x, -maskRect.origin.y);
    maskContext.concatCTM(maskNode.toParent);
    paint(maskNode, maskContext, maskNode.toParent.concatenating(userToBase));
    auto image = bitmap.value()->makeImage();
    context.clipToMask(maskRect, *image);
}

} // namespace ui
