#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/detail/Blur.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/TransitionAnimation.h"

namespace ui {

namespace {

    // Largest side of the offscreen bitmap a mask is drawn into; bigger masks are drawn at a lower density.
    constexpr double kMaxMaskPixels = 4096;
    // Shadows of pictures larger than this many pixels are blurred each time rather than kept.
    constexpr double kMaxCachedShadowPixels = 2048.0 * 2048.0;
    // Where within a pixel a picture starts is kept to this fraction, so shadows of layers that move by
    // whole pixels (scrolling) are reused.
    constexpr double kPixelFraction = 8;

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
        node.presentation = std::make_unique<LayerState>(layer.presentationAt(m_time));
        node.state = node.presentation.get();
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
        // A layer squashed flat (scaled by 0) covers nothing, and its singular matrix would leave the
        // context unusable for the rest of the frame.
        if (!child->toParent.inverted())
            continue;
        if (!child->extent.isNull() && !child->extent.isEmpty())
            extent = extent.unionWith(child->extent.applying(child->toParent));
        node.children.push_back(std::move(*child));
    }
    if (state.masksToBounds)
        extent = extent.intersection(state.bounds);
    // A picture fading out still needs its room.
    for (auto& running : layer.m_animations) {
        if (auto* transition = dynamic_cast<const TransitionAnimation*>(running.animation.get());
            transition && transition->snapshot() && transition->progressAt(m_time))
            extent = extent.unionWith(transition->snapshotRect());
    }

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
    node.casterExtent = extent;
    if (castsShadow(state))
        extent = extent.unionWith(shadowExtent(state, extent));
    node.extent = extent;
    return node;
}

void LayerRenderer::paint(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    if (!context.clipBoundingBox().intersects(node.extent))
        return;
    if (auto transition = activeTransition(node)) {
        // A cross-dissolve: the old picture and the new one add up, so an opaque layer stays opaque.
        auto [snapshot, progress] = *transition;
        gfx::GraphicsStateSaver saver(context);
        context.clipToRect(node.extent);
        context.beginTransparencyLayer();
        context.save();
        context.setAlpha(1 - progress);
        context.drawImage(*snapshot->snapshot(), snapshot->snapshotRect());
        context.restore();
        context.setBlendMode(gfx::BlendMode::PlusLighter);
        paintLayer(node, context, userToBase, progress);
        context.endTransparencyLayer();
        return;
    }
    paintLayer(node, context, userToBase, 1);
}

void LayerRenderer::paintLayer(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, double alphaScale)
{
    const LayerState& state = *node.state;
    gfx::GraphicsStateSaver saver(context);
    double opacity = std::clamp(state.opacity, 0.0, 1.0) * alphaScale;
    // Drawn with another blend mode (as the new side of a transition), the layer must blend as a whole.
    bool blended = context.blendMode() != gfx::BlendMode::Normal;
    if (node.mask)
        applyMask(*node.mask, context, userToBase);
    if (state.masksToBounds)
        context.clip(boundsPath(state));

    if (castsShadow(state) && prepareShadowedPicture(node, context)) {
        context.setAlpha(opacity);
        drawShadowedPicture(node, context);
        return;
    }
    bool group = opacity < 1 || castsShadow(state) || node.mask || blended;
    if (group) {
        // The offscreen picture only needs to cover what the subtree draws.
        context.clipToRect(node.extent);
        context.setAlpha(opacity);
        if (castsShadow(state))
            setShadow(state, context, userToBase);
        context.beginTransparencyLayer();
    }
    paintPicture(node, context, userToBase);
    if (group)
        context.endTransparencyLayer();
}

std::optional<std::pair<const TransitionAnimation*, double>> LayerRenderer::activeTransition(Node& node) const
{
    for (auto& running : node.layer->m_animations) {
        auto* transition = dynamic_cast<const TransitionAnimation*>(running.animation.get());
        if (!transition || !transition->snapshot())
            continue;
        if (auto progress = transition->progressAt(m_time))
            return std::pair(transition, std::clamp(*progress, 0.0, 1.0));
    }
    return std::nullopt;
}

std::optional<LayerRenderer::Snapshot> LayerRenderer::snapshot(Layer& layer, double time, double scale)
{
    LayerRenderer renderer(time);
    auto node = renderer.buildNode(layer);
    if (!node)
        return std::nullopt;
    gfx::Rect rect = node->extent.integral();
    auto bitmap = gfx::BitmapContext::create(rect.size, scale);
    if (!bitmap.hasValue())
        return std::nullopt;
    auto& context = bitmap.value()->context();
    context.translate(-rect.origin.x, -rect.origin.y);
    renderer.paint(*node, context, gfx::AffineTransform {});
    return Snapshot { bitmap.value()->makeImage(), rect };
}

void LayerRenderer::setShadow(
    const LayerState& state, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    // The offset and blur are in the layer's space, so they turn and scale with it (sigma = radius).
    gfx::Size offset = state.shadowOffset.applying(userToBase);
    double sigma = std::max(0.0, state.shadowRadius) * linearScale(userToBase);
    double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
    context.setShadow(gfx::Shadow { offset, 2 * sigma, state.shadowColor->withAlpha(alpha) });
}

void LayerRenderer::paintPicture(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    const LayerState& state = *node.state;
    if (state.backgroundColor && state.backgroundColor->alpha > 0) {
        context.setFillColor(*state.backgroundColor);
        context.fillPath(boundsPath(state));
    }
    node.layer->drawContent(context, state);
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

namespace ui {

bool LayerRenderer::prepareShadowedPicture(Node& node, gfx::GraphicsContext& context)
{
    const LayerState& state = *node.state;
    Layer& layer = *node.layer;
    if (layer.hasRunningAnimationsInTree(m_time))
        return false;
    gfx::AffineTransform deviceFromUser = context.ctm();
    gfx::Rect area = node.casterExtent.applying(deviceFromUser);
    if (area.isNull() || area.isEmpty())
        return false;
    int left = int(std::floor(area.minX()));
    int top = int(std::floor(area.minY()));
    gfx::IntRect deviceRect { left, top, int(std::ceil(area.maxX())) - left, int(std::ceil(area.maxY())) - top };
    // The blur reaches about three sigmas (sigma = radius, in device pixels here).
    double sigma = std::max(0.0, state.shadowRadius) * linearScale(deviceFromUser);
    int reach = int(std::ceil(3 * sigma)) + 2;
    gfx::IntRect maskRect { deviceRect.x - reach, deviceRect.y - reach, deviceRect.width + 2 * reach,
        deviceRect.height + 2 * reach };
    if (double(maskRect.width) * maskRect.height > kMaxCachedShadowPixels)
        return false;

    ShadowCache::Key key;
    key.treeVersion = layer.m_treeVersion;
    key.a = deviceFromUser.a;
    key.b = deviceFromUser.b;
    key.c = deviceFromUser.c;
    key.d = deviceFromUser.d;
    key.fractionX = std::round((deviceFromUser.tx - std::floor(deviceFromUser.tx)) * kPixelFraction);
    key.fractionY = std::round((deviceFromUser.ty - std::floor(deviceFromUser.ty)) * kPixelFraction);
    key.radius = state.shadowRadius;
    auto& cache = layer.m_shadowCache;
    if (cache && cache->key == key && cache->deviceRect.size() == deviceRect.size()) {
        // Moved by whole pixels: the same pictures, somewhere else.
        cache->deviceRect = deviceRect;
        cache->maskRect = maskRect;
        return true;
    }

    auto bitmap = gfx::BitmapContext::createWithPixels(deviceRect.size());
    if (!bitmap.hasValue())
        return false;
    auto& pictureContext = bitmap.value()->context();
    pictureContext.translate(-deviceRect.x, -deviceRect.y);
    pictureContext.concatCTM(deviceFromUser);
    // Clipped as it will be on screen, so the shadow is cast only by what shows.
    if (state.masksToBounds)
        pictureContext.clip(boundsPath(state));
    paintPicture(node, pictureContext, deviceFromUser);
    auto picture = bitmap.value()->makeImage();

    // The shadow's alpha: the picture's, blurred, with room for the blur around it.
    auto rgba = picture->toRGBA(gfx::AlphaFormat::Premultiplied);
    std::vector<uint8_t> alpha(size_t(maskRect.width) * maskRect.height, 0);
    for (int y = 0; y < deviceRect.height; ++y) {
        const uint8_t* from = rgba.data() + size_t(y) * deviceRect.width * 4;
        uint8_t* to = alpha.data() + size_t(y + reach) * maskRect.width + reach;
        for (int x = 0; x < deviceRect.width; ++x)
            to[x] = from[x * 4 + 3];
    }
    if (sigma > 0)
        gfx::detail::gaussianBlurA8(alpha.data(), maskRect.width, maskRect.height, maskRect.width, sigma);
    std::vector<uint8_t> maskPixels(alpha.size() * 4, 0);
    for (size_t i = 0; i < alpha.size(); ++i)
        maskPixels[i * 4 + 3] = alpha[i];
    auto mask = gfx::Image::fromRGBA(
        maskPixels.data(), maskRect.size(), size_t(maskRect.width) * 4, gfx::AlphaFormat::Premultiplied);
    if (!mask.hasValue())
        return false;
    cache = std::make_unique<ShadowCache>(ShadowCache { key, picture, deviceRect, mask.value(), maskRect });
    return true;
}

void LayerRenderer::drawShadowedPicture(Node& node, gfx::GraphicsContext& context)
{
    auto& cache = *node.layer->m_shadowCache;
    const LayerState& state = *node.state;
    auto deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    if (!userFromDevice)
        return;
    gfx::GraphicsStateSaver saver(context);
    // Pixel for pixel: the pictures were drawn for exactly this placement.
    context.concatCTM(*userFromDevice);
    // The layer's opacity applies to shadow and picture together, as to one picture.
    bool grouped = context.alpha() < 1;
    if (grouped)
        context.beginTransparencyLayer();
    double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
    if (alpha > 0) {
        // Colour, opacity and offset are applied here, so changing them needs no new blur.
        gfx::Size offset = state.shadowOffset.applying(deviceFromUser);
        gfx::Rect shadowRect { cache.maskRect.x + offset.width, cache.maskRect.y + offset.height,
            double(cache.maskRect.width), double(cache.maskRect.height) };
        gfx::GraphicsStateSaver shadowSaver(context);
        context.clipToMask(shadowRect, *cache.shadowMask);
        context.setFillColor(state.shadowColor->withAlpha(alpha));
        context.fillRect(shadowRect);
    }
    context.drawImage(*cache.picture,
        { double(cache.deviceRect.x), double(cache.deviceRect.y), double(cache.deviceRect.width),
            double(cache.deviceRect.height) });
    if (grouped)
        context.endTransparencyLayer();
}

} // namespace ui
