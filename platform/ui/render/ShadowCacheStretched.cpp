#include "platform/ui/render/ShadowCache.h"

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
#include "platform/ui/render/LayerShapes.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui {

namespace {

    // The longest run of columns (or rows) of an alpha grid that are all the same, as its first and last; the same
    // cell twice when no two neighbours are.
    std::pair<int, int> longestSameRun(const std::vector<uint8_t>& alpha, gfx::IntSize size, bool columns)
    {
        int count = columns ? size.width : size.height;
        // Whether cell i differs from cell i + 1.
        std::vector<uint8_t> differs(size_t(std::max(count - 1, 0)), 0);
        if (columns) {
            for (int y = 0; y < size.height; ++y) {
                const uint8_t* row = alpha.data() + size_t(y) * size.width;
                for (int x = 0; x + 1 < size.width; ++x)
                    differs[x] |= row[x] ^ row[x + 1];
            }
        } else {
            for (int y = 0; y + 1 < size.height; ++y)
                differs[y] = std::memcmp(alpha.data() + size_t(y) * size.width,
                                 alpha.data() + size_t(y + 1) * size.width, size_t(size.width))
                    != 0;
        }
        std::pair<int, int> longest { 0, 0 };
        for (int cell = 0, start = 0; cell < count; ++cell) {
            if (cell + 1 < count && !differs[cell])
                continue;
            if (cell - start > longest.second - longest.first)
                longest = { start, cell };
            start = cell + 1;
        }
        return longest;
    }

    // The device pixels [first, end) of a stretched picture, counted from the first whole pixel it reaches, whose
    // filter reads only the cells from `cells.first` to `cells.second`: cells `cell` pixels wide, the picture
    // starting `fraction` into its first pixel.
    std::pair<int, int> pixelsReadingOnly(std::pair<int, int> cells, double cell, double fraction, int pixels)
    {
        // Room for the widest filter, and for rounding to fixed point.
        constexpr int kFilterReach = 2;
        // A pixel's centre lands (x + 0.5 - fraction) / cell - 0.5 cells in, and reads the cells on either side.
        int first = std::max(0, int(std::ceil((cells.first + kFilterReach + 0.5) * cell + fraction - 0.5)));
        int end = std::min(pixels, int(std::ceil((cells.second - kFilterReach + 0.5) * cell + fraction - 0.5)));
        return { first, std::max(first, end) };
    }

    // Pixels of a stretch drawn across are kept as a tile of up to this many, repeated: copying from a tile this
    // wide costs what a copy from a whole picture does.
    constexpr int kStretchTile = 64;

    // A stretch of pixels along one axis: kept whole, or as a tile of its first pixels repeated across it.
    struct StretchSpan {
        int start;
        int length;
        bool across;
    };

    std::vector<StretchSpan> stretchSpans(std::pair<int, int> same, int pixels)
    {
        // A stretch too short to gain anything is kept whole.
        if (same.second - same.first < 2)
            return { { 0, pixels, false } };
        std::vector<StretchSpan> spans;
        for (StretchSpan span :
            { StretchSpan { 0, same.first, false }, StretchSpan { same.first, same.second - same.first, true },
                StretchSpan { same.second, pixels - same.second, false } }) {
            if (span.length > 0)
                spans.push_back(span);
        }
        return spans;
    }

    // The shadow picture stretched over `placed` (relative to the first whole pixel it reaches) as a frame or a fresh
    // drawing of the window draws it, in `size` pixels from that one.
    Ref<gfx::Image> drawStretchedWhole(
        const gfx::Image& shadow, gfx::Rect placed, gfx::IntSize size, gfx::InterpolationQuality quality)
    {
        auto bitmap = gfx::BitmapContext::createWithPixels(size);
        if (!bitmap.hasValue())
            return nullptr;
        auto& context = bitmap.value()->context();
        context.setInterpolationQuality(quality);
        // Kept in pieces, not as a copy of the whole.
        context.drawImageResampledOnce(shadow, placed, gfx::ResampledCopiesAllowed::No);
        cairo_surface_flush(bitmap.value()->surface());
        return gfx::Image::adoptSurface(cairo_surface_reference(bitmap.value()->surface()));
    }

    // `pixels` of a picture, as a new picture of them.
    Ref<gfx::Image> cut(const gfx::Image& whole, gfx::IntRect pixels)
    {
        // Kept long, so not from the pool of short-lived bitmaps.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return nullptr;
        }
        cairo_surface_flush(surface);
        cairo_surface_t* from = whole.cairoSurface();
        const uint8_t* data = cairo_image_surface_get_data(from);
        int stride = cairo_image_surface_get_stride(from);
        uint8_t* to = cairo_image_surface_get_data(surface);
        int toStride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < pixels.height; ++y)
            std::memcpy(to + size_t(y) * toStride, data + size_t(pixels.y + y) * stride + size_t(pixels.x) * 4,
                size_t(pixels.width) * 4);
        cairo_surface_mark_dirty(surface);
        return gfx::Image::adoptSurface(surface);
    }

    // The pieces of the shadow picture (of `shadowAlpha` on a grid of `cells`) stretched over `placed`, or none when
    // they would take more memory than a copy of it whole may.
    std::optional<std::vector<ShadowCache::StretchedPiece>> stretchedPieces(const std::vector<uint8_t>& shadowAlpha,
        gfx::IntSize cells, const gfx::Image& shadow, gfx::Rect placed, gfx::IntSize pixels,
        gfx::InterpolationQuality quality)
    {
        auto columns = stretchSpans(pixelsReadingOnly(longestSameRun(shadowAlpha, cells, true),
                                        placed.width() / cells.width, placed.minX(), pixels.width),
            pixels.width);
        auto rows = stretchSpans(pixelsReadingOnly(longestSameRun(shadowAlpha, cells, false),
                                     placed.height() / cells.height, placed.minY(), pixels.height),
            pixels.height);
        auto keptLength
            = [](StretchSpan span) { return span.across ? std::min(span.length, kStretchTile) : span.length; };
        double kept = 0;
        for (auto column : columns) {
            for (auto row : rows)
                kept += double(keptLength(column)) * keptLength(row);
        }
        if (!gfx::GraphicsContext::resampledCopyAffordable(kept, shadow.pixelSize()))
            return std::nullopt;
        // Cut from one drawing of the whole, the pieces hold the very pixels a drawing of the whole gives.
        auto whole = drawStretchedWhole(shadow, placed, pixels, quality);
        if (!whole)
            return std::nullopt;
        cairo_surface_t* surface = whole->cairoSurface();
        const uint8_t* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        auto pixelAt = [&](int x, int y) {
            uint32_t pixel;
            std::memcpy(&pixel, data + size_t(y) * stride + size_t(x) * 4, 4);
            return pixel;
        };
        // A stretch drawn across repeats its first pixels: every one of it must be what its first is.
        for (auto column : columns) {
            for (int x = column.start + 1; column.across && x < column.start + column.length; ++x) {
                for (int y = 0; y < pixels.height; ++y) {
                    if (pixelAt(x, y) != pixelAt(column.start, y))
                        return std::nullopt;
                }
            }
        }
        for (auto row : rows) {
            for (int y = row.start + 1; row.across && y < row.start + row.length; ++y) {
                if (std::memcmp(data + size_t(y) * stride, data + size_t(row.start) * stride, size_t(pixels.width) * 4)
                    != 0)
                    return std::nullopt;
            }
        }
        std::vector<ShadowCache::StretchedPiece> pieces;
        for (auto row : rows) {
            for (auto column : columns) {
                gfx::IntRect drawn { column.start, row.start, keptLength(column), keptLength(row) };
                auto picture = cut(*whole, drawn);
                if (!picture)
                    return std::nullopt;
                pieces.push_back({ { column.start, row.start, column.length, row.length }, std::move(picture) });
            }
        }
        return pieces;
    }

} // namespace

bool ShadowCache::drawStretched(gfx::GraphicsContext& context, const Ref<gfx::Image>& shadow, gfx::Rect rect,
    gfx::IntRect hidden, RenderTarget target)
{
    auto quality = context.interpolationQuality();
    // Other filters than the bilinear one stretches take may give the pixels of a stretch apart.
    if (target != RenderTarget::WindowFrame || context.alpha() != 1 || context.blendMode() != gfx::BlendMode::Normal
        || (quality != gfx::InterpolationQuality::Default && quality != gfx::InterpolationQuality::Medium))
        return false;
    gfx::AffineTransform deviceFromUser = context.ctm();
    auto near = [](double value, double to) { return std::abs(value - to) < 1e-9; };
    if (!near(deviceFromUser.a, 1) || !near(deviceFromUser.d, 1) || !near(deviceFromUser.b, 0)
        || !near(deviceFromUser.c, 0) || !near(deviceFromUser.tx, std::round(deviceFromUser.tx))
        || !near(deviceFromUser.ty, std::round(deviceFromUser.ty)))
        return false;
    auto userFromDevice = deviceFromUser.inverted();
    gfx::Rect device = rect.applying(deviceFromUser);
    gfx::IntSize cells = shadow->pixelSize();
    if (!userFromDevice || cells != m_maskSize || device.width() <= cells.width || device.height() <= cells.height)
        return false;
    double left = std::floor(device.minX()), top = std::floor(device.minY());
    gfx::IntSize pixels { int(std::ceil(device.maxX()) - left), int(std::ceil(device.maxY()) - top) };
    // A copy that may be kept whole is (drawImageResampledOnce).
    if (gfx::GraphicsContext::resampledCopyAffordable(double(pixels.width) * pixels.height, cells))
        return false;
    gfx::Rect placed = device.offsetBy(-left, -top);
    auto& kept = m_stretched;
    auto samePlace = [&](gfx::Rect other) {
        return near(other.minX(), placed.minX()) && near(other.minY(), placed.minY())
            && near(other.width(), placed.width()) && near(other.height(), placed.height());
    };
    if (!kept || kept->shadow.get() != shadow.get() || !samePlace(kept->device)) {
        // Drawn straight the first time: pieces are made when it is drawn at the same place again (the sheet
        // holding still or moving by whole pixels), so a shadow changing every frame pays nothing for them.
        kept = Stretched { shadow, placed, {}, false };
        return false;
    }
    if (!kept->tried) {
        kept->tried = true;
        if (auto pieces = stretchedPieces(m_shadowAlpha, m_maskSize, *shadow, placed, pixels, quality)) {
            kept->pieces = std::move(*pieces);
            ++stretchCount;
        }
    }
    if (kept->pieces.empty())
        return false;
    gfx::GraphicsStateSaver saver(context);
    context.concatCTM(*userFromDevice);
    // Pixel for pixel: the nearest pixel is the very one.
    context.setInterpolationQuality(gfx::InterpolationQuality::None);
    gfx::Rect visible = context.clipBoundingBox();
    for (const auto& piece : kept->pieces) {
        gfx::IntRect at { piece.pixels.x + int(left), piece.pixels.y + int(top), piece.pixels.width,
            piece.pixels.height };
        // Pieces the clip leaves out, or the caster hides, would cost a drawing each for nothing.
        if (!at.toRect().intersects(visible) || render::containsRect(hidden, at))
            continue;
        gfx::Rect pixels = at.toRect();
        if (piece.picture->pixelSize() == piece.pixels.size()) {
            context.drawImage(*piece.picture, pixels);
            continue;
        }
        auto tile = piece.picture->heldSurface();
        context.drawCustom([&](cairo_t* cr) {
            // Painted through a clip, as a whole picture is: filled, the rectangle meets a clip's part-pixel edge
            // (a screen pushed in) with coverage a level apart from painting there.
            cairo_save(cr);
            cairo_rectangle(cr, pixels.minX(), pixels.minY(), pixels.width(), pixels.height());
            cairo_clip(cr);
            cairo_set_source_surface(cr, tile.get(), pixels.minX(), pixels.minY());
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
            cairo_paint(cr);
            cairo_restore(cr);
        });
    }
    return true;
}

} // namespace ui
