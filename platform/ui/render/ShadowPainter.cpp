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
#include "platform/ui/render/CasterOutline.h"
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

    // Whether every pixel of the bitmap within `pixels` is opaque.
    bool opaqueIn(cairo_surface_t* surface, gfx::IntRect pixels)
    {
        cairo_surface_flush(surface);
        pixels = pixels.intersection(
            { 0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface) });
        if (pixels.isEmpty())
            return true;
        const uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        auto opaque = [&](int x, int y) {
            return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x] >> 24 == 255;
        };
        // The corners first: what is drawn seldom covers a rectangle wholly.
        if (!opaque(pixels.x, pixels.y) || !opaque(pixels.maxX() - 1, pixels.y) || !opaque(pixels.x, pixels.maxY() - 1)
            || !opaque(pixels.maxX() - 1, pixels.maxY() - 1))
            return false;
        for (int y = pixels.y; y < pixels.maxY(); ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
            if (std::any_of(row + pixels.x, row + pixels.maxX(), [](uint32_t pixel) { return pixel >> 24 != 255; }))
                return false;
        }
        return true;
    }

    void fillOpaque(cairo_surface_t* surface, gfx::IntRect pixels)
    {
        cairo_surface_flush(surface);
        uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = pixels.y; y < pixels.maxY(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
            std::fill(row + pixels.x, row + pixels.maxX(), 0xff000000u);
        }
        cairo_surface_mark_dirty_rectangle(surface, pixels.x, pixels.y, pixels.width, pixels.height);
    }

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
    // Animations that leave every layer as it is change nothing: the picture serves while they run.
    std::vector<const void*> animations;
    bool animating = !LayerRenderer::drawsModelValues(layer, m_time, animations);
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto found = gridOf(node, deviceFromUser);
    if (!found)
        return Plan::Uncached;
    const Grid& grid = *found;
    const gfx::IntRect& deviceRect = grid.deviceRect;
    const gfx::IntSize& maskSize = grid.maskSize;
    const gfx::Rect& maskRect = grid.maskRect;

    ShadowCache::Key key = keyOf(state, deviceFromUser, treeVersion, std::move(animations));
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
    bool castersAsPictures = target == RenderTarget::Picture;
    bool sameDrawing = !animating && cache && cache->holdsDrawingOf(key, deviceRect.size(), castersAsPictures);
    if (sameDrawing && cache->picture()) {
        // Moved by whole pixels: the same pictures, somewhere else.
        cache->moveTo(deviceRect, maskRect);
        return Plan::Picture;
    }

    Ref<gfx::Image> picture;
    std::vector<uint8_t> casterAlpha;
    // What the outline was drawn from, when it was drawn on the coarse grid while nothing animated.
    std::optional<CasterOutline> drawnFrom;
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
        // layer itself is drawn straight into the frame. Where the outline was drawn at this very place from what
        // the subtree held then, only the cells where it may draw otherwise now are drawn again.
        // Recorded from where the caster lands, as a frame drawn into a bitmap of its damaged rows moves it.
        gfx::AffineTransform fromCaster = deviceFromUser;
        fromCaster.tx -= deviceRect.x;
        fromCaster.ty -= deviceRect.y;
        std::optional<std::vector<gfx::IntRect>> changedCells;
        // Drawn already this frame, before its damage was decided.
        std::optional<Foreseen> foreseen;
        if (auto kept = m_foreseen.find(&layer); kept != m_foreseen.end()) {
            foreseen = std::move(kept->second);
            m_foreseen.erase(kept);
        }
        if (foreseen && !animating && foreseen->key == key && cache && cache->blurFits(key, maskSize, deviceRect.size())
            && foreseen->casterAlpha.size() == size_t(maskSize.width) * maskSize.height) {
            drawnFrom = std::move(foreseen->outline);
            casterAlpha = std::move(foreseen->casterAlpha);
            changedCells.emplace();
        } else if (!animating && !LayerRenderer::drawsEverything() && cache && cache->outline()
            && cache->blurFits(key, maskSize, deviceRect.size())
            && cache->casterAlpha().size() == size_t(maskSize.width) * maskSize.height) {
            std::vector<gfx::IntRect> changed;
            CasterOutline was = std::move(*cache->outline());
            cache->outline().reset();
            drawnFrom = was.changedInto(node, treeVersion, fromCaster, changed);
            for (auto& rect : changed)
                rect = { rect.x + deviceRect.x, rect.y + deviceRect.y, rect.width, rect.height };
            changedCells = cellsReached(changed, grid);
            casterAlpha = cache->casterAlpha();
        } else if (!animating) {
            drawnFrom.emplace(node, treeVersion, fromCaster);
        }
        if ((!changedCells || !changedCells->empty())
            && !drawCasterOutline(node, grid, deviceFromUser, casterAlpha, changedCells ? &*changedCells : nullptr))
            return Plan::Uncached;
        if (castersAsPictures && !animating) {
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
        if (drawnFrom)
            cache->setOutline(std::move(drawnFrom));
        return plan;
    }
    std::vector<uint8_t> alpha = blurredAlpha(casterAlpha, grid);
    ++ShadowCache::blurCount;
    auto made = std::make_unique<ShadowCache>(key, std::move(picture), deviceRect, std::move(alpha), maskSize, maskRect,
        std::move(casterAlpha), animating, exact);
    made->setOutline(std::move(drawnFrom));
    layer.ensureRenderCaches().replaceShadow(std::move(made));
    return plan;
}

std::optional<std::vector<gfx::IntRect>> ShadowPainter::outlineChanges(
    RenderNode& node, const gfx::AffineTransform& deviceFromUser, RenderTarget target)
{
    Layer& layer = *node.layer;
    bool castersAsPictures = target == RenderTarget::Picture;
    if (LayerRenderer::blursEveryShadow() || LayerRenderer::drawsEverything() || castersAsPictures)
        return std::nullopt;
    std::vector<const void*> animations;
    if (!LayerRenderer::drawsModelValues(layer, m_time, animations))
        return std::nullopt;
    auto found = gridOf(node, deviceFromUser);
    ShadowCache* cache = layer.renderCaches() ? layer.renderCaches()->shadow() : nullptr;
    if (!found || found->step == 1 || !cache || !cache->outline())
        return std::nullopt;
    const Grid& grid = *found;
    ShadowCache::Key key = keyOf(*node.state, deviceFromUser, layer.treeVersion(), std::move(animations));
    // Only where prepare() would draw the outline again from the one kept.
    if (!cache->blurFits(key, grid.maskSize, grid.deviceRect.size())
        || cache->holdsDrawingOf(key, grid.deviceRect.size(), castersAsPictures)
        || cache->casterAlpha().size() != size_t(grid.maskSize.width) * grid.maskSize.height)
        return std::nullopt;
    gfx::AffineTransform fromCaster = deviceFromUser;
    fromCaster.tx -= grid.deviceRect.x;
    fromCaster.ty -= grid.deviceRect.y;
    std::vector<gfx::IntRect> changed;
    CasterOutline was = std::move(*cache->outline());
    cache->outline().reset();
    CasterOutline now = was.changedInto(node, layer.treeVersion(), fromCaster, changed);
    for (auto& rect : changed)
        rect = { rect.x + grid.deviceRect.x, rect.y + grid.deviceRect.y, rect.width, rect.height };
    std::vector<gfx::IntRect> cells = cellsReached(changed, grid);
    std::vector<uint8_t> casterAlpha = cache->casterAlpha();
    if (!cells.empty() && !drawCasterOutline(node, grid, deviceFromUser, casterAlpha, &cells))
        return std::nullopt;
    // The cells whose alpha changed, each rectangle of cells drawn again narrowed to them, in device pixels.
    const std::vector<uint8_t>& cast = cache->casterAlpha();
    std::vector<gfx::IntRect> pixels;
    for (gfx::IntRect part : cells) {
        int left = part.maxX(), top = part.maxY(), right = part.x, bottom = part.y;
        for (int y = part.y; y < part.maxY(); ++y) {
            size_t row = size_t(y) * grid.maskSize.width;
            for (int x = part.x; x < part.maxX(); ++x) {
                if (casterAlpha[row + x] != cast[row + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        if (right <= left)
            continue;
        gfx::Rect device { grid.maskRect.origin.x + left * grid.cellWidth,
            grid.maskRect.origin.y + top * grid.cellHeight, (right - left) * grid.cellWidth,
            (bottom - top) * grid.cellHeight };
        pixels.push_back(gfx::IntRect::enclosing(device));
    }
    if (pixels.empty()) {
        // The blur stands and was cast from this very outline.
        cache->setOutline(std::move(now));
    } else {
        m_foreseen.insert_or_assign(&layer, Foreseen { std::move(key), std::move(now), std::move(casterAlpha) });
    }
    return pixels;
}

ShadowCache::Key ShadowPainter::keyOf(const LayerState& state, const gfx::AffineTransform& deviceFromUser,
    std::uint64_t treeVersion, std::vector<const void*> animations)
{
    ShadowCache::Key key;
    key.treeVersion = treeVersion;
    key.a = deviceFromUser.a;
    key.b = deviceFromUser.b;
    key.c = deviceFromUser.c;
    key.d = deviceFromUser.d;
    key.fractionX = std::round((deviceFromUser.tx - std::floor(deviceFromUser.tx)) * kPixelFraction);
    key.fractionY = std::round((deviceFromUser.ty - std::floor(deviceFromUser.ty)) * kPixelFraction);
    key.radius = state.shadowRadius;
    key.animations = std::move(animations);
    return key;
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
    m_paintPicture(node, pictureContext, deviceFromUser, Drawn::AsCaster, target, nullptr);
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

std::vector<gfx::IntRect> ShadowPainter::cellsReached(const std::vector<gfx::IntRect>& pixels, const Grid& grid)
{
    gfx::IntRect all { 0, 0, grid.maskSize.width, grid.maskSize.height };
    std::vector<gfx::IntRect> cells;
    for (gfx::IntRect rect : pixels) {
        if (rect.isEmpty())
            continue;
        // A cell more on every side, for what lands on a cell's edge.
        int left = int(std::floor((rect.x - grid.maskRect.origin.x) / grid.cellWidth)) - 1;
        int top = int(std::floor((rect.y - grid.maskRect.origin.y) / grid.cellHeight)) - 1;
        int right = int(std::ceil((rect.maxX() - grid.maskRect.origin.x) / grid.cellWidth)) + 1;
        int bottom = int(std::ceil((rect.maxY() - grid.maskRect.origin.y) / grid.cellHeight)) + 1;
        gfx::IntRect reached = gfx::IntRect { left, top, right - left, bottom - top }.intersection(all);
        if (reached.isEmpty())
            continue;
        // Drawn once each: rectangles that overlap are joined, and joined again with what the union then meets.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t index = 0; index < cells.size(); ++index) {
                if (!cells[index].intersection(reached).isEmpty()) {
                    reached = reached.unionWith(cells[index]);
                    cells.erase(cells.begin() + long(index));
                    joined = true;
                    break;
                }
            }
        }
        cells.push_back(reached);
    }
    return cells;
}

bool ShadowPainter::drawCasterOutline(RenderNode& node, const Grid& grid, const gfx::AffineTransform& deviceFromUser,
    std::vector<uint8_t>& casterAlpha, const std::vector<gfx::IntRect>* only)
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
    // Drawn again only where the subtree may draw otherwise than when `casterAlpha` was drawn: the strips cut to
    // those cells, which do not overlap.
    std::vector<gfx::IntRect> solids { solidCells };
    if (only) {
        std::vector<gfx::IntRect> cut;
        solids.clear();
        for (gfx::IntRect part : *only) {
            for (gfx::IntRect strip : strips)
                cut.push_back(strip.intersection(part));
            solids.push_back(solidCells.intersection(part));
        }
        strips = std::move(cut);
    }
    // Only coverage matters here: pictures need no filtering, which is costly when they shrink a lot.
    outlineContext.setInterpolationQuality(gfx::InterpolationQuality::None);
    cairo_surface_t* surface = bitmap.value()->surface();
    // The solid cells are opaque from the start (nothing drawn there is kept): a layer reaching only them and cells
    // already opaque is left out too.
    if (!solidCells.isEmpty())
        fillOpaque(surface, solidCells);
    // Drawing over never lowers alpha: a layer reaching only cells already opaque changes nothing the outline keeps
    // (most of a crowded canvas, drawn over again and again), and is left out. Only asked of what is drawn
    // straight into the bitmap: what a group holds may be kept as a picture.
    bool leavesOutCovered = !LayerRenderer::drawsEverything();
    auto covered = [&](gfx::IntRect reached) {
        return leavesOutCovered && cairo_get_target(outlineContext.cairo()) == surface && opaqueIn(surface, reached);
    };
    if (only) {
        // Not clipped to those cells (a mask the clip cuts is drawn from other pixels, which may land otherwise):
        // the layers reaching none of them are left out, the others drawn as when the whole outline is.
        strips.erase(std::remove_if(strips.begin(), strips.end(), [](gfx::IntRect strip) { return strip.isEmpty(); }),
            strips.end());
        // Only the cells drawn again are kept from this drawing: a layer whose reach within them is already opaque
        // changes nothing kept, whatever it would draw outside them.
        LeavesOut leavesOut = [&](gfx::IntRect reached) {
            return std::all_of(strips.begin(), strips.end(), [&](gfx::IntRect strip) {
                gfx::IntRect part = strip.intersection(reached);
                return part.isEmpty() || covered(part);
            });
        };
        if (!strips.empty()) {
            gfx::GraphicsStateSaver saver(outlineContext);
            outlineContext.concatCTM(coarseFromUser);
            if (state.masksToBounds)
                outlineContext.clip(render::boundsPath(state));
            m_paintPicture(node, outlineContext, coarseFromUser, Drawn::AsCaster, RenderTarget::Picture, &leavesOut);
        }
    }
    LeavesOut leavesOut = covered;
    for (gfx::IntRect strip : only ? std::vector<gfx::IntRect> {} : strips) {
        if (strip.isEmpty())
            continue;
        gfx::GraphicsStateSaver stripSaver(outlineContext);
        outlineContext.clipToRect(strip.toRect());
        outlineContext.concatCTM(coarseFromUser);
        if (state.masksToBounds)
            outlineContext.clip(render::boundsPath(state));
        // Nor copies kept for frames: the blur is exact, for pictures made once to take.
        m_paintPicture(node, outlineContext, coarseFromUser, Drawn::AsCaster, RenderTarget::Picture, &leavesOut);
    }
    cairo_surface_flush(surface);
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    casterAlpha.resize(size_t(maskSize.width) * maskSize.height);
    for (gfx::IntRect strip : only ? strips : std::vector<gfx::IntRect> { cells }) {
        for (int y = strip.y; y < strip.maxY(); ++y) {
            auto* from = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride);
            uint8_t* to = casterAlpha.data() + size_t(y) * maskSize.width;
            for (int x = strip.x; x < strip.maxX(); ++x)
                to[x] = uint8_t(from[x] >> 24);
        }
    }
    for (gfx::IntRect solid : solids) {
        for (int y = solid.y; y < solid.maxY(); ++y)
            std::memset(casterAlpha.data() + size_t(y) * maskSize.width + solid.x, 255, size_t(solid.width));
    }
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
        m_paintPicture(
            node, context, userToBase, underMask ? Drawn::StraightUnderMask : Drawn::Straight, target, nullptr);
        if (edges)
            context.endTransparencyLayer();
    }
    if (grouped)
        context.endTransparencyLayer();
}

} // namespace ui
