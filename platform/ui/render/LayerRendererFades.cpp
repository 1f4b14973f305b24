#include "platform/ui/render/LayerRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/KeptPicture.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // The device pixels drawing within `extent` can touch, within the clip's.
    gfx::IntRect pixelsWithinClip(gfx::Rect extent, const gfx::AffineTransform& deviceFromUser, gfx::IntRect clipPixels)
    {
        return render::withEdgePixels(gfx::IntRect::enclosing(extent.applying(deviceFromUser)))
            .intersection(clipPixels);
    }

    // The most layers a picture drawn in bands may have.
    constexpr int kBandLayers = 8;
} // namespace

bool LayerRenderer::drawsAlikeInBands(const Node& node, bool below, int& layers)
{
    if (--layers < 0)
        return false;
    const LayerState& state = *node.state;
    // A wide stroke cut by a band's edge could reach in past its margin; a picture's resampled copy is placed by
    // where it lands on the device.
    if ((state.path && state.strokeColor && state.lineWidth > 0) || state.contents)
        return false;
    if (below && (node.animates || node.mask || render::castsShadow(state)))
        return false;
    return std::all_of(node.children.begin(), node.children.end(),
        [&](const Node& child) { return drawsAlikeInBands(child, true, layers); });
}

bool LayerRenderer::drawFade(
    Node& node, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase, double opacity)
{
    // The picture below is drawn before anything else reaches the frame, unless the fade takes it.
    std::optional<FadeOverBackdrop::Pending> below = m_fadeBackdrop.takeFor(node);
    struct DrawBelow {
        explicit DrawBelow(std::optional<FadeOverBackdrop::Pending>& below)
            : below(below)
        {
        }
        ~DrawBelow() { FadeOverBackdrop::draw(below); }
        std::optional<FadeOverBackdrop::Pending>& below;
        DrawBelow(const DrawBelow&) = delete;
        DrawBelow& operator=(const DrawBelow&) = delete;
    } drawBelow(below);
    // Leaves the kept picture for the drawings that use it.
    if (drawsEverything())
        return false;
    Layer& layer = *node.layer;
    auto forget = [&layer] {
        LayerRenderCaches::drop(layer, &LayerRenderCaches::dropFade);
        return false;
    };
    if (!fadesOnly(layer) || context.shadow().color.alpha > 0)
        return forget();
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    gfx::Rect clip = context.clipBoundingBox();
    if (!userFromDevice || clip.isNull() || clip.isEmpty())
        return forget();
    gfx::IntRect clipPixels = gfx::IntRect::enclosing(clip.applying(deviceFromUser));
    gfx::IntRect pixels = pixelsWithinClip(node.extent, deviceFromUser, clipPixels);
    if (pixels.isEmpty())
        return forget();
    auto& cache = layer.ensureRenderCaches().ensureFade();
    FadeMovers movers = fadeMovers(node, cache, deviceFromUser, clipPixels);
    gfx::IntRect moving = movers.moving.intersection(pixels);
    if (!movers.movers.empty() && !render::axisAligned(deviceFromUser))
        return forget();
    // Worth it only while what moves is at most half the picture.
    if (2 * render::area(moving) > render::area(pixels))
        return forget();

    FadeCache::Key key { movers.restVersion, deviceFromUser, userToBase, pixels, std::move(movers.movers) };
    if (!cache.holds(key) && !redrawFade(node, cache, key, below.has_value(), movers.leaveOut, userToBase))
        return forget();
    // Window frames only: what exports and snapshots draw stays exactly as it was.
    bool withoutAlpha = cache.opaquePixels() && m_target == RenderTarget::WindowFrame && !m_masked
        && context.blendMode() == gfx::BlendMode::Normal;
    gfx::IntRect blended;
    if (below && withoutAlpha && render::axisAligned(deviceFromUser)) {
        blended = blendFade(node, context, cache, *below, pixels, moving, opacity);
        if (!blended.isEmpty()) {
            below.reset();
            m_fadeBackdrop.countBlend();
        }
    }
    FadeOverBackdrop::draw(below);
    // Drawn otherwise than blended, the picture needs every row.
    if (blended != pixels)
        cache.writeUnwrittenRows();
    drawFadePicture(node, context, cache, { pixels, moving, blended }, opacity, withoutAlpha, userToBase);
    return true;
}

LayerRenderer::FadeMovers LayerRenderer::fadeMovers(
    const Node& node, FadeCache& cache, const gfx::AffineTransform& deviceFromUser, gfx::IntRect clipPixels) const
{
    // Sublayers that animate (a spinning ring in a fading cover), or are drawn anew frame after frame (a live
    // preview), are left out of the kept picture: where they can draw, the layer is drawn afresh as the
    // group it is; the picture serves everywhere else.
    FadeMovers found;
    // The subtree's version without the movers' changes: each change below a mover counts once in the mover's
    // version and once in the layer's.
    found.restVersion = node.layer->treeVersion();
    std::uint64_t frame = KeptPicture::frame;
    for (size_t index = 0; index < node.children.size(); ++index) {
        auto& child = node.children[index];
        bool changing = cache.changing(child.layer, child.layer->treeVersion(), frame);
        if (!changing && !child.layer->hasRunningAnimationsInTree(m_time))
            continue;
        found.leaveOut.resize(node.children.size() + 1, false);
        found.leaveOut[index + 1] = true;
        found.movers.push_back(child.layer);
        found.restVersion -= child.layer->treeVersion();
        found.moving = found.moving.unionWith(
            pixelsWithinClip(child.extent.applying(child.toParent), deviceFromUser, clipPixels));
    }
    cache.forgetLeftSublayers(node.children.size(), [&](const void* sublayer) {
        return std::any_of(
            node.children.begin(), node.children.end(), [&](const Node& child) { return child.layer == sublayer; });
    });
    return found;
}

bool LayerRenderer::redrawFade(Node& node, FadeCache& cache, const FadeCache::Key& key, bool overBackdrop,
    const std::vector<bool>& leaveOut, const gfx::AffineTransform& userToBase)
{
    auto paint = [&](gfx::GraphicsContext& pictureContext) {
        CoverReset kept(*this);
        paintPicture(node, pictureContext, userToBase, leaveOut);
    };
    // A window frame's first picture of a fade over a kept picture below (a cover over the whole window, mostly
    // one colour) is drawn in bands. Each band draws every layer of the subtree again: only a few are.
    int bandLayers = kBandLayers;
    bool inBands = overBackdrop && m_target == RenderTarget::WindowFrame && leaveOut.empty()
        && render::axisAligned(key.deviceFromUser) && drawsAlikeInBands(node, false, bandLayers);
    if (!cache.redraw(key, paint, inBands))
        return false;
    m_fadeBackdrop.countPicture();
    return true;
}

gfx::IntRect LayerRenderer::blendFade(Node& node, gfx::GraphicsContext& context, const FadeCache& cache,
    FadeOverBackdrop::Pending& below, gfx::IntRect pixels, gfx::IntRect moving, double opacity)
{
    gfx::AffineTransform deviceFromUser = context.ctm();
    // Where the clip to the layer's extent falls on whole pixels, it lets those pixels through untouched.
    gfx::Rect extent = node.extent.applying(deviceFromUser);
    gfx::IntRect extentPixels = gfx::IntRect::enclosing(extent);
    if (!(std::abs(extent.origin.x - extentPixels.x) < render::kWholePixel
            && std::abs(extent.origin.y - extentPixels.y) < render::kWholePixel
            && std::abs(extent.size.width - extentPixels.width) < render::kWholePixel
            && std::abs(extent.size.height - extentPixels.height) < render::kWholePixel))
        return {};
    return m_fadeBackdrop.blend(below, context, *node.layer, *cache.picture(), pixels,
        extentPixels.intersection(pixels), moving, std::clamp(opacity, 0.0, 1.0));
}

void LayerRenderer::drawFadePicture(Node& node, gfx::GraphicsContext& context, const FadeCache& cache,
    const FadePixels& at, double opacity, bool withoutAlpha, const gfx::AffineTransform& userToBase)
{
    const auto& [pixels, moving, blended] = at;
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto userFromDevice = *deviceFromUser.inverted();
    gfx::GraphicsStateSaver saver(context);
    // Clipped as the group it stands for is, antialiased edges included; the clip, mask and blend mode in
    // force apply to it as they would to that group.
    context.clipToRect(node.extent);
    {
        gfx::GraphicsStateSaver pictureSaver(context);
        // Pixel for pixel: the picture was drawn for exactly this placement.
        context.concatCTM(userFromDevice);
        if (!moving.isEmpty()) {
            gfx::Path outside = gfx::Path::rect(pixels.toRect());
            outside.addPath(gfx::Path::rect(moving.toRect()));
            context.clip(outside, gfx::FillRule::EvenOdd);
        }
        if (!blended.isEmpty()) {
            gfx::Path outside = gfx::Path::rect(pixels.toRect());
            outside.addPath(gfx::Path::rect(blended.toRect()));
            context.clip(outside, gfx::FillRule::EvenOdd);
        }
        context.setAlpha(opacity);
        if (withoutAlpha) {
            cairo_t* cr = context.cairo();
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_new_path(cr);
            cairo_rectangle(cr, pixels.x, pixels.y, pixels.width, pixels.height);
            cairo_clip(cr);
            cairo_set_source_surface(cr, cache.opaquePixels(), pixels.x, pixels.y);
            cairo_paint_with_alpha(cr, context.alpha());
            cairo_restore(cr);
        } else {
            context.drawImage(*cache.picture(), pixels.toRect());
        }
    }
    if (!moving.isEmpty()) {
        // Whole pixels, so the two parts meet without a seam.
        context.concatCTM(userFromDevice);
        context.clipToRect(moving.toRect());
        context.concatCTM(deviceFromUser);
        context.setAlpha(opacity);
        context.beginTransparencyLayer();
        paintPicture(node, context, userToBase);
        context.endTransparencyLayer();
    }
}
} // namespace ui
