#include "platform/ui/render/ShadowPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ShadowBlurCache.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/DevicePixels.h"
#include "platform/ui/render/FadeBlend.h"
#include "platform/ui/render/KeptPicture.h"
#include "platform/ui/render/LayerRenderCaches.h"
#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // Where within a pixel a picture starts is kept to this fraction, so shadows of layers that move by
    // whole pixels (scrolling) are reused.
    constexpr double kPixelFraction = 8;

} // namespace

void ShadowPainter::setShadow(
    const LayerState& state, gfx::GraphicsContext& context, const gfx::AffineTransform& userToBase)
{
    // The offset and blur are in the layer's space, so they turn and scale with it (sigma = radius).
    gfx::Size offset = state.shadowOffset.applying(userToBase);
    double sigma = std::max(0.0, state.shadowRadius) * render::linearScale(userToBase);
    double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
    context.setShadow(gfx::Shadow { offset, 2 * sigma, state.shadowColor->withAlpha(alpha) });
}

ShadowPainter::Plan ShadowPainter::prepare(
    RenderNode& node, gfx::GraphicsContext& context, std::uint64_t treeVersion, RenderTarget target)
{
    const LayerState& state = *node.state;
    Layer& layer = *node.layer;
    if (LayerRenderer::blursEveryShadow())
        return Plan::Uncached;
    // Something below animates: the picture holds this moment only, but the blur stands while the outline does.
    bool animating = layer.hasRunningAnimationsInTree(m_time);
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto found = gridOf(node, deviceFromUser);
    if (!found)
        return Plan::Uncached;
    const Grid& grid = *found;
    const gfx::IntRect& deviceRect = grid.deviceRect;
    const gfx::IntSize& maskSize = grid.maskSize;
    const gfx::Rect& maskRect = grid.maskRect;

    ShadowCache::Key key;
    key.treeVersion = treeVersion;
    key.a = deviceFromUser.a;
    key.b = deviceFromUser.b;
    key.c = deviceFromUser.c;
    key.d = deviceFromUser.d;
    key.fractionX = std::round((deviceFromUser.tx - std::floor(deviceFromUser.tx)) * kPixelFraction);
    key.fractionY = std::round((deviceFromUser.ty - std::floor(deviceFromUser.ty)) * kPixelFraction);
    key.radius = state.shadowRadius;
    ShadowCache* cache = layer.renderCaches() ? layer.renderCaches()->shadow() : nullptr;
    if (cache && m_steadyOutlines.contains(&layer) && cache->blurFits(key, maskSize, deviceRect.size())) {
        // What changed below lies where the layer is opaque: the blur stands, and the layer is drawn straight
        // into the frame, as its kept picture no longer shows it.
        cache->keepBlurDrawingStraight(key, deviceRect, maskRect, !animating);
        return Plan::Direct;
    }
    // Frames may draw pictures from resampled copies kept for them; a picture made once takes only what was drawn
    // exactly, so it never depends on what was drawn before.
    bool copies = target == RenderTarget::WindowFrame;
    bool sameDrawing = !animating && cache && cache->holdsDrawingOf(key, deviceRect.size(), m_castersAsPictures);
    if (sameDrawing && cache->picture()) {
        // Moved by whole pixels: the same pictures, somewhere else.
        cache->moveTo(deviceRect, maskRect);
        return Plan::Picture;
    }

    Ref<gfx::Image> picture;
    std::vector<uint8_t> casterAlpha;
    if (grid.step == 1 || sameDrawing) {
        // Drawn as one picture: kept while nothing below changes (a still screen, a scroll).
        picture = drawCasterPicture(node, deviceFromUser, deviceRect, target);
        if (!picture)
            return Plan::Uncached;
        if (sameDrawing) {
            // The blur was made from this drawing a frame ago.
            cache->keepPicture(std::move(picture), deviceRect, maskRect, !copies);
            return Plan::Picture;
        }
        casterAlpha = casterAlphaOf(*picture, grid);
    } else {
        // Changing below (a gesture): only the outline is drawn here, on the blur's coarse grid, and the
        // layer itself is drawn straight into the frame.
        if (!drawCasterOutline(node, grid, deviceFromUser, casterAlpha))
            return Plan::Uncached;
        if (m_castersAsPictures && !animating) {
            picture = drawCasterPicture(node, deviceFromUser, deviceRect, target);
            if (!picture)
                return Plan::Uncached;
        }
    }
    // The outline on the coarse grid is drawn exactly; a picture, and a blur of it, are as the drawing allows.
    bool exact = !copies || (grid.step > 1 && !picture);
    Plan plan = picture ? Plan::Picture : Plan::Direct;
    if (cache && cache->castFrom(key, maskSize, casterAlpha)) {
        // Something below changed but the outline did not (a picture moved inside a clipping view): the blur
        // stands.
        cache->keepBlur(key, std::move(picture), deviceRect, maskRect, animating, exact);
        return plan;
    }
    std::vector<uint8_t> alpha = blurredAlpha(casterAlpha, grid);
    ++ShadowCache::blurCount;
    layer.ensureRenderCaches().replaceShadow(std::make_unique<ShadowCache>(key, std::move(picture), deviceRect,
        std::move(alpha), maskSize, maskRect, std::move(casterAlpha), animating, exact));
    return plan;
}

std::optional<ShadowPainter::Grid> ShadowPainter::gridOf(
    const RenderNode& node, const gfx::AffineTransform& deviceFromUser)
{
    gfx::Rect area = node.casterExtent.applying(deviceFromUser);
    if (area.isNull() || area.isEmpty())
        return std::nullopt;
    Grid grid;
    int left = int(std::floor(area.minX()));
    int top = int(std::floor(area.minY()));
    grid.deviceRect = { left, top, int(std::ceil(area.maxX())) - left, int(std::ceil(area.maxY())) - top };
    const gfx::IntRect& deviceRect = grid.deviceRect;
    // The blur reaches about three sigmas (sigma = radius, in device pixels here).
    grid.sigma = std::max(0.0, node.state->shadowRadius) * render::linearScale(deviceFromUser);
    // Wide blurs are made on a coarser grid and scaled up when drawn: the blur leaves no detail a finer grid
    // would keep, and a frame that must blur again stays cheap. The grid fits the picture exactly, about `step`
    // device pixels a cell, so the picture's edges fall between cells however it moves inside.
    int step = grid.step = render::shadowGridStep(grid.sigma);
    int reach = grid.reach = (int(std::ceil(3 * grid.sigma)) + 2 + step - 1) / step;
    gfx::IntSize pictureCells { (deviceRect.width + step - 1) / step, (deviceRect.height + step - 1) / step };
    gfx::IntSize maskSize = grid.maskSize = { pictureCells.width + 2 * reach, pictureCells.height + 2 * reach };
    if (double(maskSize.width) * maskSize.height * step * step > render::kMaxCachedShadowPixels)
        return std::nullopt;
    grid.cellWidth = double(deviceRect.width) / pictureCells.width;
    grid.cellHeight = double(deviceRect.height) / pictureCells.height;
    grid.maskRect = { deviceRect.x - reach * grid.cellWidth, deviceRect.y - reach * grid.cellHeight,
        maskSize.width * grid.cellWidth, maskSize.height * grid.cellHeight };
    return grid;
}

Ref<gfx::Image> ShadowPainter::drawCasterPicture(
    RenderNode& node, const gfx::AffineTransform& deviceFromUser, gfx::IntRect deviceRect, RenderTarget target)
{
    auto bitmap = gfx::BitmapContext::createWithPixels(deviceRect.size());
    if (!bitmap.hasValue())
        return nullptr;
    auto& pictureContext = bitmap.value()->context();
    pictureContext.translate(-deviceRect.x, -deviceRect.y);
    pictureContext.concatCTM(deviceFromUser);
    // Clipped as it will be on screen, so the shadow is cast only by what shows.
    if (node.state->masksToBounds)
        pictureContext.clip(render::boundsPath(*node.state));
    // Kept, and casting the shadow: nothing may be left out.
    m_paintPicture(node, pictureContext, deviceFromUser, Drawn::AsCaster, target);
    // The bitmap's own pixels, not a copy: nothing draws into it any more.
    cairo_surface_flush(bitmap.value()->surface());
    return gfx::Image::adoptSurface(cairo_surface_reference(bitmap.value()->surface()));
}

std::vector<uint8_t> ShadowPainter::casterAlphaOf(const gfx::Image& picture, const Grid& grid)
{
    const gfx::IntSize& maskSize = grid.maskSize;
    std::vector<uint8_t> casterAlpha(size_t(maskSize.width) * maskSize.height, 0);
    cairo_surface_t* surface = picture.cairoSurface();
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < grid.deviceRect.height; ++y) {
        auto* from = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
        uint8_t* to = casterAlpha.data() + size_t(y + grid.reach) * maskSize.width + grid.reach;
        for (int x = 0; x < grid.deviceRect.width; ++x)
            to[x] = uint8_t(from[x] >> 24);
    }
    return casterAlpha;
}

bool ShadowPainter::drawCasterOutline(
    RenderNode& node, const Grid& grid, const gfx::AffineTransform& deviceFromUser, std::vector<uint8_t>& casterAlpha)
{
    const LayerState& state = *node.state;
    const gfx::IntSize& maskSize = grid.maskSize;
    const gfx::Rect& maskRect = grid.maskRect;
    double cellWidth = grid.cellWidth, cellHeight = grid.cellHeight;
    auto bitmap = gfx::BitmapContext::createWithPixels(maskSize);
    if (!bitmap.hasValue())
        return false;
    auto& outlineContext = bitmap.value()->context();
    gfx::AffineTransform coarseFromUser
        = deviceFromUser.concatenating(gfx::AffineTransform::makeTranslation(-maskRect.origin.x, -maskRect.origin.y))
              .concatenating(gfx::AffineTransform::makeScale(1 / cellWidth, 1 / cellHeight));
    // Cells wholly inside where the layer is opaque are opaque whatever its sublayers draw (drawing over
    // never lowers alpha): only the strips of cells around them are drawn, each passing over the sublayers
    // that lie wholly inside.
    gfx::IntRect cells { 0, 0, maskSize.width, maskSize.height };
    gfx::IntRect solidCells;
    if (!LayerRenderer::drawsEverything() && node.opaqueArea && render::axisAligned(coarseFromUser))
        solidCells = render::innerPixels(node.opaqueArea->applying(coarseFromUser)).intersection(cells);
    std::vector<gfx::IntRect> strips { cells };
    if (!solidCells.isEmpty()) {
        strips = { { 0, 0, cells.width, solidCells.y },
            { 0, solidCells.maxY(), cells.width, cells.height - solidCells.maxY() },
            { 0, solidCells.y, solidCells.x, solidCells.height },
            { solidCells.maxX(), solidCells.y, cells.width - solidCells.maxX(), solidCells.height } };
    }
    // Only coverage matters here: pictures need no filtering, which is costly when they shrink a lot.
    outlineContext.setInterpolationQuality(gfx::InterpolationQuality::None);
    for (gfx::IntRect strip : strips) {
        if (strip.isEmpty())
            continue;
        gfx::GraphicsStateSaver stripSaver(outlineContext);
        outlineContext.clipToRect(strip.toRect());
        outlineContext.concatCTM(coarseFromUser);
        if (state.masksToBounds)
            outlineContext.clip(render::boundsPath(state));
        // Nor copies kept for frames: the blur is exact, for pictures made once to take.
        m_paintPicture(node, outlineContext, coarseFromUser, Drawn::AsCaster, RenderTarget::Picture);
    }
    cairo_surface_t* surface = bitmap.value()->surface();
    cairo_surface_flush(surface);
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    casterAlpha.resize(size_t(maskSize.width) * maskSize.height);
    for (int y = 0; y < maskSize.height; ++y) {
        auto* from = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
        uint8_t* to = casterAlpha.data() + size_t(y) * maskSize.width;
        for (int x = 0; x < maskSize.width; ++x)
            to[x] = uint8_t(from[x] >> 24);
    }
    for (int y = solidCells.y; y < solidCells.maxY(); ++y)
        std::memset(casterAlpha.data() + size_t(y) * maskSize.width + solidCells.x, 255, size_t(solidCells.width));
    return true;
}

std::vector<uint8_t> ShadowPainter::blurredAlpha(const std::vector<uint8_t>& casterAlpha, const Grid& grid)
{
    const gfx::IntSize& maskSize = grid.maskSize;
    double sigma = grid.sigma;
    int step = grid.step;
    std::vector<uint8_t> alpha(casterAlpha.size(), 0);
    if (auto blurred = gfx::ShadowBlurCache::shared().blur(
            casterAlpha.data(), maskSize.width, maskSize.height, maskSize.width, sigma / step)) {
        // The blurred outline, placed where it was cut from (it stays within the mask's room for the blur).
        cairo_surface_t* surface = blurred->surface.get();
        const uint8_t* from = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int left = std::max(0, blurred->x), right = std::min(maskSize.width, blurred->x + width);
        for (int y = std::max(0, blurred->y); y < std::min(maskSize.height, blurred->y + height); ++y) {
            if (right > left)
                std::memcpy(alpha.data() + size_t(y) * maskSize.width + left,
                    from + size_t(y - blurred->y) * stride + (left - blurred->x), size_t(right - left));
        }
    }
    return alpha;
}

void ShadowPainter::drawShadowAndLayer(RenderNode& node, gfx::GraphicsContext& context,
    const gfx::AffineTransform& userToBase, Plan plan, bool masked, RenderTarget target)
{
    ShadowCache& cache = *node.layer->renderCaches()->shadow();
    const LayerState& state = *node.state;
    auto deviceFromUser = context.ctm();
    auto userFromDevice = deviceFromUser.inverted();
    if (!userFromDevice)
        return;
    gfx::GraphicsStateSaver saver(context);
    // The layer's opacity applies to shadow and picture together, as to one picture.
    bool grouped = context.alpha() < 1;
    if (grouped)
        context.beginTransparencyLayer();
    {
        gfx::GraphicsStateSaver deviceSaver(context);
        // Pixel for pixel: the pictures were drawn for exactly this placement.
        context.concatCTM(*userFromDevice);
        double alpha = std::clamp(state.shadowOpacity, 0.0, 1.0) * state.shadowColor->alpha;
        if (alpha > 0) {
            // Colour, opacity and offset are applied here, so changing them needs no new blur.
            gfx::Size offset = state.shadowOffset.applying(deviceFromUser);
            gfx::Rect shadowRect = cache.maskRect().offsetBy(offset.width, offset.height);
            gfx::GraphicsStateSaver shadowSaver(context);
            // Where the layer's own picture is opaque, drawn plainly over the shadow, it replaces the shadow there:
            // the shadow is drawn only around it.
            gfx::IntRect covered;
            if (!LayerRenderer::drawsEverything() && node.opaqueArea && render::axisAligned(deviceFromUser) && !masked
                && context.blendMode() == gfx::BlendMode::Normal && render::clipsWholePixels(context)) {
                covered = render::innerPixels(node.opaqueArea->applying(deviceFromUser));
                if (!covered.isEmpty()) {
                    gfx::Path around = gfx::Path::rect(gfx::IntRect::enclosing(shadowRect).toRect());
                    around.addPath(gfx::Path::rect(covered.toRect()));
                    context.clip(around, gfx::FillRule::EvenOdd);
                }
            }
            // Wide blurs are kept on a coarse grid: stretched once, then copied each frame.
            if (auto shadow = cache.colouredShadow(state.shadowColor->withAlpha(alpha));
                shadow && !cache.drawStretched(context, shadow, shadowRect, covered, target))
                context.drawImageResampledOnce(*shadow, shadowRect, resampledCopiesFor(target));
        }
        // Drawn plainly, an opaque picture replaces what is below it: copied, what was there is never read.
        if (plan == Plan::Picture) {
            bool copied = !LayerRenderer::drawsEverything() && m_drawsPlainly(context) && cache.pictureOpaque();
            context.drawImage(*cache.picture(), cache.deviceRect().toRect(),
                copied ? gfx::BlendMode::Copy : gfx::BlendMode::Normal, 1);
            ShadowCache::copiedPictures += copied ? 1 : 0;
        }
    }
    if (plan == Plan::Direct) {
        // Unless grouped, a mask set for this layer applies to each part as it is drawn.
        bool underMask = masked || (node.mask && !grouped);
        // Where the caster covers a pixel only in part, its parts blended one by one over what is below round
        // apart from its picture blended there, as the times after draw it: drawn as one group over the pixels
        // the picture covers, it lands exactly as the picture does.
        bool edges = !node.opaqueArea || !render::axisAligned(deviceFromUser)
            || !render::containsRect(
                render::innerPixels(node.opaqueArea->applying(deviceFromUser)), cache.deviceRect());
        gfx::GraphicsStateSaver groupSaver(context);
        if (edges) {
            context.clipToRect(cache.deviceRect().toRect().applying(*userFromDevice));
            context.beginTransparencyLayer();
        }
        m_paintPicture(node, context, userToBase, underMask ? Drawn::StraightUnderMask : Drawn::Straight, target);
        if (edges)
            context.endTransparencyLayer();
    }
    if (grouped)
        context.endTransparencyLayer();
}

} // namespace ui
