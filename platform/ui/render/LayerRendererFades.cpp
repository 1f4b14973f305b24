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

    // The pieces of `within` (the context's device pixels, `shift` from the target's) the clip lets through, when
    // the clip is a region of whole pixels of the target (whose device offset is `offset`); none when it is not.
    std::vector<gfx::IntRect> clipPartsWithin(cairo_t* cr, gfx::Point offset, gfx::IntPoint shift, gfx::IntRect within)
    {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        std::vector<gfx::IntRect> parts;
        if (clip->status == CAIRO_STATUS_SUCCESS) {
            for (int index = 0; index < clip->num_rectangles; ++index) {
                const cairo_rectangle_t& rect = clip->rectangles[index];
                gfx::IntRect pixels { int(std::lround(rect.x + offset.x)) - shift.x,
                    int(std::lround(rect.y + offset.y)) - shift.y, int(std::lround(rect.width)),
                    int(std::lround(rect.height)) };
                if (auto part = pixels.intersection(within); !part.isEmpty())
                    parts.push_back(part);
            }
        }
        cairo_rectangle_list_destroy(clip);
        return parts;
    }

    // The most layers a picture drawn in bands may have.
    constexpr int kBandLayers = 8;
} // namespace

gfx::IntRect LayerRenderer::blendOverBackdrop(PendingBackdrop& below, gfx::GraphicsContext& context,
    const gfx::Image& picture, const gfx::IntRect& picturePixels, const gfx::IntRect& drawn, const gfx::IntRect& moving,
    double alpha, const gfx::IntRect& steady, fadeBlend::SameColour steadySame, int steadyCoverage,
    BlendedFade& blended)
{
    gfx::IntRect both = drawn.intersection(below.pixels).intersection(picturePixels);
    cairo_t* cr = context.cairo();
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (both.isEmpty() || below.context != &context || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE
        || cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return {};
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    cairo_surface_get_device_scale(target, &scaleX, &scaleY);
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    gfx::AffineTransform deviceFromUser = context.ctm();
    // From the context's device pixels to the target's: an offscreen layer's place, the surface's offset.
    double shiftX = matrix.x0 - deviceFromUser.tx + offsetX, shiftY = matrix.y0 - deviceFromUser.ty + offsetY;
    if (scaleX != 1 || scaleY != 1 || shiftX != std::round(shiftX) || shiftY != std::round(shiftY))
        return {};
    int dx = int(shiftX), dy = int(shiftY);
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    both = both.intersection({ -dx, -dy, width, height });
    std::vector<gfx::IntRect> parts = clipPartsWithin(cr, { offsetX, offsetY }, { dx, dy }, both);
    if (parts.empty())
        return {};

    // What cairo composites with: the alpha as 16 bits, then its top byte.
    unsigned coverage = unsigned(alpha * 65535.0 + 0.5) >> 8;
    cairo_surface_t* front = picture.cairoSurface();
    cairo_surface_t* back = below.picture->cairoSurface();
    cairo_surface_flush(target);
    std::uint8_t* targetData = cairo_image_surface_get_data(target);
    const std::uint8_t* frontData = cairo_image_surface_get_data(front);
    const std::uint8_t* backData = cairo_image_surface_get_data(back);
    size_t targetStride = size_t(cairo_image_surface_get_stride(target));
    size_t frontStride = size_t(cairo_image_surface_get_stride(front));
    size_t backStride = size_t(cairo_image_surface_get_stride(back));
    // Where either picture is one colour along a row, that colour is read once.
    const auto& frontFlat = fadeBlend::flatSpansOf(front);
    const auto& backFlat = fadeBlend::flatSpansOf(back);
    // The steady pixels in the context's device pixels.
    gfx::IntRect steadyPixels { steady.x - dx, steady.y - dy, steady.width, steady.height };
    for (const auto& part : parts) {
        for (int y = part.y; y < part.y + part.height; ++y) {
            std::uint8_t* out = targetData + size_t(y + dy) * targetStride;
            fadeBlend::PictureRow frontRow { frontData + size_t(y - picturePixels.y) * frontStride, picturePixels.x,
                frontFlat.row(y - picturePixels.y) };
            fadeBlend::PictureRow backRow { backData + size_t(y - below.pixels.y) * backStride, below.pixels.x,
                backFlat.row(y - below.pixels.y) };
            // Where a sublayer moves the picture leaves a hole: the backdrop alone shows there until it is drawn.
            int holeFrom = part.x + part.width, holeTo = holeFrom;
            if (y >= moving.y && y < moving.y + moving.height) {
                holeFrom = std::clamp(moving.x, part.x, part.x + part.width);
                holeTo = std::clamp(moving.x + moving.width, holeFrom, part.x + part.width);
            }
            auto blend = [&](int from, int to) {
                if (to <= from)
                    return;
                int steadyFrom = to, steadyTo = to;
                if (y >= steadyPixels.y && y < steadyPixels.maxY()) {
                    steadyFrom = std::clamp(steadyPixels.x, from, to);
                    steadyTo = std::clamp(steadyPixels.maxX(), steadyFrom, to);
                }
                auto blendPart = [&](int partFrom, int partTo, fadeBlend::SameColour same, int keptCoverage) {
                    if (partTo > partFrom)
                        fadeBlend::blendRow(out + size_t(partFrom + dx) * 4, partFrom, partTo, frontRow, backRow,
                            coverage, same, keptCoverage);
                };
                blendPart(from, steadyFrom, fadeBlend::SameColour::Written, fadeBlend::kUnknownCoverage);
                blendPart(steadyFrom, steadyTo, steadySame, steadyCoverage);
                blendPart(steadyTo, to, fadeBlend::SameColour::Written, fadeBlend::kUnknownCoverage);
            };
            blend(part.x, holeFrom);
            if (holeTo > holeFrom)
                std::memcpy(out + size_t(holeFrom + dx) * 4, backRow.pixels + size_t(holeFrom - below.pixels.x) * 4,
                    size_t(holeTo - holeFrom) * 4);
            blend(holeTo, part.x + part.width);
        }
    }
    cairo_surface_mark_dirty_rectangle(
        target, both.x + dx - int(offsetX), both.y + dy - int(offsetY), both.width, both.height);
    if (moving.intersection(both).isEmpty())
        blended = BlendedFade { target, { both.x + dx, both.y + dy, both.width, both.height }, coverage };

    // The backdrop everywhere else it reaches.
    if (both != below.pixels) {
        gfx::GraphicsStateSaver saver(context);
        if (auto deviceToUser = deviceFromUser.inverted())
            context.concatCTM(*deviceToUser);
        gfx::Path outside = gfx::Path::rect(below.pixels.toRect());
        outside.addPath(gfx::Path::rect(both.toRect()));
        context.clip(outside, gfx::FillRule::EvenOdd);
        context.drawImage(*below.picture, below.pixels.toRect(), gfx::BlendMode::Copy, 1);
    }
    return both;
}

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
    std::optional<PendingBackdrop> below;
    if (m_pendingBackdrop && m_pendingBackdrop->next == &node)
        below = std::exchange(m_pendingBackdrop, std::nullopt);
    struct DrawBelow {
        explicit DrawBelow(std::optional<PendingBackdrop>& below)
            : below(below)
        {
        }
        ~DrawBelow() { drawPendingBackdrop(below); }
        std::optional<PendingBackdrop>& below;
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
    bool withoutAlpha = cache.opaquePixels() && gfx::ResampledCopiesAllowed::active() && !m_masked
        && context.blendMode() == gfx::BlendMode::Normal;
    gfx::IntRect blended;
    if (below && withoutAlpha && render::axisAligned(deviceFromUser)) {
        blended = blendFade(node, context, cache, *below, pixels, moving, opacity);
        if (!blended.isEmpty()) {
            below.reset();
            ++FadeCache::blendCount;
        }
    }
    drawPendingBackdrop(below);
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
    found.restVersion = node.layer->m_treeVersion;
    std::uint64_t frame = KeptPicture::frame;
    for (size_t index = 0; index < node.children.size(); ++index) {
        auto& child = node.children[index];
        bool changing = cache.changing(child.layer, child.layer->m_treeVersion, frame);
        if (!changing && !child.layer->hasRunningAnimationsInTree(m_time))
            continue;
        found.leaveOut.resize(node.children.size() + 1, false);
        found.leaveOut[index + 1] = true;
        found.movers.push_back(child.layer);
        found.restVersion -= child.layer->m_treeVersion;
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
    bool inBands = overBackdrop && gfx::ResampledCopiesAllowed::active() && leaveOut.empty()
        && render::axisAligned(key.deviceFromUser) && drawsAlikeInBands(node, false, bandLayers);
    return cache.redraw(key, paint, inBands);
}

gfx::IntRect LayerRenderer::blendFade(Node& node, gfx::GraphicsContext& context, const FadeCache& cache,
    PendingBackdrop& below, gfx::IntRect pixels, gfx::IntRect moving, double opacity)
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
    gfx::IntRect steady;
    auto steadySame = fadeBlend::SameColour::Left;
    int steadyCoverage = fadeBlend::kUnknownCoverage;
    if (m_steadyBlend && m_steadyBlend->target == cairo_get_group_target(context.cairo())
        && m_steadyBlend->front == cache.picture().get() && m_steadyBlend->back == below.picture.get()) {
        steady = m_steadyBlend->pixels;
        if (m_steadyBlend->asBlended() && !m_steadyBlend->touched && m_steadyBlend->fading == node.layer) {
            steadySame = fadeBlend::SameColour::Kept;
            steadyCoverage = m_steadyBlend->coverage;
        }
    }
    BlendedFade done;
    gfx::IntRect blended
        = blendOverBackdrop(below, context, *cache.picture(), pixels, extentPixels.intersection(pixels), moving,
            std::clamp(opacity, 0.0, 1.0), steady, steadySame, steadyCoverage, done);
    if (done.target)
        m_blendedFade = done;
    return blended;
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
