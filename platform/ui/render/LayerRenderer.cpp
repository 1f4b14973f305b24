#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/base/Assert.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/animation/TransitionAnimation.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/KeptPicture.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"
#include "platform/ui/render/SlideCache.h"

namespace ui {

namespace {

    // How far a shadow reaches past what casts it: the blur spreads about three sigmas (sigma = radius).
    gfx::Rect shadowExtent(const LayerState& state, gfx::Rect extent)
    {
        double reach = 3 * std::max(0.0, state.shadowRadius) + 2;
        return extent.offsetBy(state.shadowOffset.width, state.shadowOffset.height).insetBy(-reach, -reach);
    }

    // Back-facing means the layer's own turn about x or y has flipped its front away from the viewer.
    bool facesAway(const LayerState& state)
    {
        return state.transform.m33 < 0;
    }

    bool changesOpacityOnly(const Animation& animation)
    {
        if (auto* group = dynamic_cast<const AnimationGroup*>(&animation))
            return std::all_of(group->animations().begin(), group->animations().end(),
                [](const Ref<Animation>& member) { return changesOpacityOnly(*member); });
        if (auto* basic = dynamic_cast<const BasicAnimation*>(&animation))
            return basic->keyPath() == "opacity";
        if (auto* keyframes = dynamic_cast<const KeyframeAnimation*>(&animation))
            return keyframes->keyPath() == "opacity";
        return false;
    }

} // namespace

void LayerRenderer::render(Layer& layer, gfx::GraphicsContext& context, OwnShadow ownShadow)
{
    auto node = buildNode(layer, context.ctm());
    if (!node)
        return;
    if (ownShadow == OwnShadow::LeftOut && render::castsShadow(*node->state)) {
        node->presentation = std::make_unique<LayerState>(*node->state);
        node->presentation->shadowOpacity = 0;
        node->state = node->presentation.get();
        node->extent = node->casterExtent;
    }
    paint(*node, context, gfx::AffineTransform {});
}

std::optional<LayerRenderer::Node> LayerRenderer::buildNode(Layer& layer, const gfx::AffineTransform& toDevice)
{
    return buildNode(layer, toDevice, true);
}

std::optional<LayerRenderer::Node> LayerRenderer::buildNode(
    Layer& layer, const gfx::AffineTransform& placement, bool placesBounds)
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
    if (state.hidden || state.opacity <= 0) {
        // A fade that ended out of sight needs its picture no more.
        if (auto* caches = layer.renderCaches())
            caches->layerStoppedDrawing();
        return std::nullopt;
    }
    // A slide that ended needs its picture no more.
    if (auto* caches = layer.renderCaches(); caches && !layer.hasAnimations())
        caches->dropSlide();
    if (!state.isDoubleSided && facesAway(state))
        return std::nullopt;

    gfx::Rect extent = layer.contentExtent(state);
    gfx::AffineTransform toDevice = placesBounds ? placement : state.transformToSuperlayer().concatenating(placement);
    gfx::AffineTransform sublayerMatrix = state.sublayerMatrix();
    node.contentSnap = contentSnapOf(state, toDevice);
    if (node.contentSnap != gfx::Point {})
        sublayerMatrix = sublayerMatrix.concatenating(
            gfx::AffineTransform::makeTranslation(node.contentSnap.x, node.contentSnap.y));
    gfx::AffineTransform sublayersToDevice = sublayerMatrix.concatenating(toDevice);
    node.animates = layer.hasAnimations();
    for (auto& sublayer : layer.sublayers()) {
        auto child = buildNode(*sublayer, sublayersToDevice, false);
        if (!child)
            continue;
        node.animates = node.animates || child->animates;
        child->toParent = child->state->transformToSuperlayer().concatenating(sublayerMatrix);
        // A layer squashed flat (scaled by 0) covers nothing, and its singular matrix would leave the
        // context unusable for the rest of the frame.
        if (!child->toParent.inverted())
            continue;
        if (!child->extent.isNull() && !child->extent.isEmpty())
            extent = extent.unionWith(child->extent.applying(child->toParent));
        node.children.push_back(std::move(*child));
    }
    // Pictures kept for an animation in this subtree stay while it runs.
    if (auto* caches = layer.renderCaches(); caches && node.animates)
        caches->markAnimating();
    if (state.masksToBounds)
        extent = extent.intersection(state.bounds);
    // A picture fading out still needs its room.
    layer.forEachAnimation([&](const Animation& animation) {
        if (auto* transition = dynamic_cast<const TransitionAnimation*>(&animation);
            transition && transition->snapshot() && transition->progressAt(m_time))
            extent = extent.unionWith(transition->snapshotRect());
    });

    if (auto& mask = layer.mask()) {
        auto maskNode = buildNode(*mask, toDevice, false);
        // A mask that draws nothing lets nothing through.
        if (!maskNode)
            return std::nullopt;
        maskNode->toParent = maskNode->state->transformToSuperlayer();
        // A masked layer's kept pictures stay while frame after frame paints it.
        if (auto* caches = layer.renderCaches(); caches && caches->masked())
            caches->masked()->markSeenIfPaintedLately();
        extent = extent.intersection(maskNode->extent.applying(maskNode->toParent));
        node.mask = std::make_unique<Node>(std::move(*maskNode));
    }
    if (extent.isNull() || extent.isEmpty())
        return std::nullopt;
    node.casterExtent = extent;
    if (render::castsShadow(state))
        extent = extent.unionWith(shadowExtent(state, extent));
    node.extent = extent;
    m_occlusion.findOpaqueArea(node, activeTransition(node).has_value(), toDevice);
    // A screen whose own layers leave it unknown (content drawn opaque) is known opaque from its kept picture
    // while nothing in it changed.
    auto* caches = layer.renderCaches();
    if (const BackdropCache* cache = caches ? caches->backdrop() : nullptr; cache && !drawsEverything()
        && state.opacity >= 1 && !node.mask && !state.masksToBounds && !layer.hasAnimations()
        && !activeTransition(node)) {
        const auto& key = cache->key();
        std::uint64_t restVersion = layer.treeVersion();
        for (size_t index = key ? key->sublayers.size() : 0; index < node.children.size(); ++index)
            restVersion -= node.children[index].layer->treeVersion();
        bool still
            = key && cache->opaque() && key->treeVersion == restVersion && key->sublayers.size() < node.children.size();
        for (size_t index = 0; still && index < key->sublayers.size(); ++index) {
            Layer* child = node.children[index].layer;
            still = key->sublayers[index] == child && !child->hasRunningAnimationsInTree(m_time);
        }
        if (still)
            node.keptOpaque = std::pair(key->deviceFromUser, key->deviceRect);
    }
    return node;
}

gfx::Point LayerRenderer::contentSnapOf(const LayerState& state, const gfx::AffineTransform& toDevice)
{
    // Scrolling views clip to their bounds; other layers keep their sublayers where they are.
    gfx::Point origin = state.bounds.origin;
    if (!state.masksToBounds || origin == gfx::Point {} || !render::axisAligned(toDevice) || toDevice.a == 0
        || toDevice.d == 0)
        return {};
    return { origin.x - std::round(origin.x * toDevice.a) / toDevice.a,
        origin.y - std::round(origin.y * toDevice.d) / toDevice.d };
}

bool LayerRenderer::fadesOnly(const Layer& layer) const
{
    if (!layer.hasAnimations()
        || layer.anyAnimation([](const Animation& animation) { return !changesOpacityOnly(animation); }))
        return false;
    return !layer.mask() || !layer.mask()->hasRunningAnimationsInTree(m_time);
}

bool LayerRenderer::drawSlide(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    // Leaves the kept picture for the drawings that use it.
    if (drawsEverything())
        return false;
    auto slide = m_slides.place(node, context, userToBase, drawsPlainly(context));
    if (!slide)
        return false;
    // Opaque over every pixel and drawn plainly, the picture is copied rather than blended; not where opaque layers
    // drawn later cover it (the screen a push slides in over the one sliding away).
    const SlideCache& cache = slide->cache;
    SlideCache::drawnPixels
        += drawKeptShowing(context, *cache.picture(), slide->pixels, cache.opaque(), m_occlusion.coverAbove());
    return true;
}

LayerRenderer::Drawing LayerRenderer::drawingOf(const Node& node) const
{
    bool transition = node.layer->anyAnimation(
        [](const Animation& animation) { return dynamic_cast<const TransitionAnimation*>(&animation) != nullptr; });
    return { m_slides.slidesOnly(node), fadesOnly(*node.layer) && node.state->opacity < 1, transition };
}

void LayerRenderer::paint(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    m_fadeBackdrop.willPaint(node);
    if (!context.clipBoundingBox().intersects(node.extent))
        return;
    if (m_keptPixels && m_drawnWhole == 0 && &context == m_keptPixels->context
        && render::reachedPixels(node.extent, context.ctm()).intersection(m_keptPixels->pixels).isEmpty())
        return;
    if (m_reaching && &context == m_reaching->context
        && (*m_reaching->leavesOut)(render::reachedPixels(node.extent, context.ctm())))
        return;
    if (auto transition = activeTransition(node)) {
        m_fadeBackdrop.touch();
        m_fadeBackdrop.drawHeld();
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

void LayerRenderer::paintKeepingOnly(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, gfx::IntRect pixels)
{
    // The one place that sets which pixels are kept, and clears them again: every other drawing keeps all.
    VANTOR_ASSERT(!m_keptPixels);
    m_keptPixels = KeptPixels { &context, pixels };
    paint(node, context, userToBase);
    m_keptPixels.reset();
}

std::optional<std::pair<const TransitionAnimation*, double>> LayerRenderer::activeTransition(Node& node) const
{
    std::optional<std::pair<const TransitionAnimation*, double>> active;
    node.layer->anyAnimation([&](const Animation& animation) {
        auto* transition = dynamic_cast<const TransitionAnimation*>(&animation);
        if (!transition || !transition->snapshot())
            return false;
        if (auto progress = transition->progressAt(m_time))
            active = std::pair(transition, std::clamp(*progress, 0.0, 1.0));
        return active.has_value();
    });
    return active;
}

std::optional<LayerRenderer::Snapshot> LayerRenderer::snapshot(Layer& layer, double time, double scale)
{
    LayerRenderer renderer(time, RenderTarget::Picture);
    auto node = renderer.buildNode(layer, gfx::AffineTransform::makeScale(scale, scale));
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

void LayerRenderer::paintPicture(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
    const std::vector<bool>& leaveOut)
{
    const LayerState& state = *node.state;
    std::vector<bool> covered = coveredParts(node, context, node.children.size());
    if (!leaveOut.empty()) {
        covered.resize(node.children.size() + 1, false);
        for (size_t part = 0; part < leaveOut.size() && part < covered.size(); ++part)
            covered[part] = covered[part] || leaveOut[part];
    }
    size_t below = drawBackdrop(node, context, userToBase, covered);
    paintParts(node, context, userToBase, covered, below == 0, below, node.children.size());
    m_fadeBackdrop.drawHeld();
    if (state.borderWidth > 0 && state.borderColor.alpha > 0) {
        // The border is the ring between the rounded bounds and the same shape inset by its width.
        gfx::Path ring = render::boundsPath(state);
        gfx::Rect inner = state.bounds.insetBy(state.borderWidth, state.borderWidth);
        if (!inner.isNull() && !inner.isEmpty()) {
            double innerRadius = std::max(0.0, state.cornerRadius - state.borderWidth);
            ring.addPath(innerRadius > 0 ? gfx::Path::roundedRect(inner, innerRadius) : gfx::Path::rect(inner));
        }
        context.setFillColor(state.borderColor);
        context.fillPath(ring, gfx::FillRule::EvenOdd);
    }
}

std::vector<bool> LayerRenderer::coveredParts(Node& node, gfx::GraphicsContext& context, size_t occluders)
{
    if (drawsEverything())
        return {};
    gfx::AffineTransform deviceFromUser = context.ctm();
    // Sublayers hide one another only where they land as drawn; what lies above the layer hides it however it
    // is drawn.
    bool siblings = !node.children.empty() && render::axisAligned(deviceFromUser) && drawsPlainly(context);
    if (!siblings && m_occlusion.coverAbove().empty())
        return {};
    return m_occlusion.coveredParts(node, deviceFromUser, context.clipBoundingBox(), siblings, occluders);
}

bool LayerRenderer::drawsPlainly(const gfx::GraphicsContext& context) const
{
    return drawsPlainlyButForTheClip(context) && render::clipsWholePixels(context);
}

bool LayerRenderer::drawsPlainlyButForTheClip(const gfx::GraphicsContext& context) const
{
    return !m_masked && context.alpha() >= 1 && context.blendMode() == gfx::BlendMode::Normal
        && context.shadow().color.alpha <= 0;
}

void LayerRenderer::paintParts(Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase,
    const std::vector<bool>& covered, bool own, size_t from, size_t to)
{
    auto isCovered = [&covered](size_t part) { return part < covered.size() && covered[part]; };
    const LayerState& state = *node.state;
    // What opaque sublayers drawn after each one wholly cover (device pixels), the largest few: with what lies
    // above this layer, it hides parts of that sublayer's subtree.
    std::vector<gfx::IntRect> later;
    std::vector<std::pair<size_t, size_t>> laterOf;
    // The same for the layer's own background, drawn before them all.
    std::vector<gfx::IntRect> largest;
    gfx::AffineTransform deviceFromUser = context.ctm();
    bool plainly = !drawsEverything() && render::axisAligned(deviceFromUser) && drawsPlainly(context);
    if (plainly && to > from) {
        laterOf.resize(to - from);
        for (size_t index = to; index-- > from;) {
            laterOf[index - from] = { later.size(), largest.size() };
            later.insert(later.end(), largest.begin(), largest.end());
            gfx::IntRect pixels = m_occlusion.occludingPixels(node.children[index], deviceFromUser);
            if (!pixels.isEmpty()) {
                largest.push_back(pixels);
                render::keepLargest(largest, render::kMaxOccluders);
            }
        }
        // A lone sublayer has nothing drawn after it.
        if (to == from + 1)
            laterOf.clear();
    }
    if (own && !isCovered(0)) {
        m_fadeBackdrop.touch();
        if (state.backgroundColor && state.backgroundColor->alpha > 0) {
            context.setFillColor(*state.backgroundColor);
            std::vector<gfx::IntRect> hidden;
            if (plainly) {
                hidden = std::move(largest);
                hidden.insert(hidden.end(), m_occlusion.coverAbove().begin(), m_occlusion.coverAbove().end());
                // Opaque contents drawn right after replace the background below them.
                if (auto contents = render::opaqueContentsRect(*node.layer, state)) {
                    gfx::IntRect pixels = render::innerPixels(contents->applying(deviceFromUser));
                    if (!pixels.isEmpty())
                        hidden.push_back(pixels);
                }
            }
            render::fillBackground(context, state, std::move(hidden));
        }
        node.layer->drawContent(context, state, resampledCopiesFor(m_target));
    }
    std::vector<gfx::IntRect> above = m_occlusion.coverAbove();
    for (size_t index = from; index < to; ++index) {
        if (isCovered(index + 1))
            continue;
        auto& child = node.children[index];
        if (!laterOf.empty()) {
            auto [first, count] = laterOf[index - from];
            m_occlusion.coverSublayer(above, later.data() + first, count);
        }
        gfx::GraphicsStateSaver childSaver(context);
        context.concatCTM(child.toParent);
        if (m_slides.slidesOnly(child))
            SlidePainter::landOnWholePixels(context);
        paint(child, context, child.toParent.concatenating(userToBase));
    }
    m_occlusion.exchangeCoverAbove(std::move(above));
}

} // namespace ui
