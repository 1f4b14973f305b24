#include "platform/ui/render/FadeCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/render/FadeBlend.h"

namespace ui {

namespace {

    // Bands of rows a picture drawn through a small bitmap is drawn in, and the rows drawn above and below each
    // (strokes cut by the bitmap's edge are simplified beyond it, and may reach in by their miter).
    constexpr int kBandRows = 64;
    constexpr int kBandMargin = 16;
    // A sublayer of a fading layer drawn anew within this many frames is drawn afresh rather than kept.
    constexpr std::uint64_t kChangingFrames = 8;

} // namespace

bool FadeCache::changing(const void* sublayer, std::uint64_t treeVersion, std::uint64_t frame)
{
    auto [seen, added] = m_sublayerVersions.try_emplace(sublayer);
    auto& versions = seen->second;
    if (added)
        versions.version = treeVersion;
    else if (versions.version != treeVersion)
        versions = { treeVersion, frame, versions.changed };
    return versions.changedBefore && versions.changedBefore + kChangingFrames >= frame;
}

bool FadeCache::redraw(const Key& key, render::PaintFunction paint, bool inBands)
{
    const gfx::IntRect& pixels = key.deviceRect;
    const gfx::AffineTransform& deviceFromUser = key.deviceFromUser;
    startDrawing();
    m_key.reset();
    m_opaque = false;
    m_opaquePixels.reset();
    m_unwritten.reset();
    m_picture = nullptr;
    bool opaque = false;
    // Only a new picture: one of the same size is drawn into the bitmap kept for it.
    if (inBands && (!m_bitmap || m_bitmap->pixelSize() != pixels.size())) {
        Unwritten unwritten;
        if (drawInBands(pixels, deviceFromUser, paint, unwritten, opaque)) {
            cairo_surface_t* surface = m_picture->cairoSurface();
            auto spans = fadeBlend::FlatSpans::find(cairo_image_surface_get_data(surface),
                size_t(cairo_image_surface_get_stride(surface)), pixels.width, pixels.height, unwritten.rows,
                unwritten.colour);
            if (fadeBlend::keepFlatSpans(surface, std::move(spans)))
                m_unwritten = std::move(unwritten);
            else
                writeRows(unwritten);
        }
    } else {
        opaque = drawPicture(pixels, deviceFromUser, paint) && m_picture->opaqueAllOver();
    }
    if (!m_picture)
        return false;
    m_key = key;
    ++drawCount;
    // An opaque picture composites as one without alpha (a cover over the whole window): the same pixels,
    // at a third of the cost.
    if (opaque) {
        cairo_surface_t* surface = m_picture->cairoSurface();
        m_opaque = true;
        m_opaquePixels.reset(cairo_image_surface_create_for_data(cairo_image_surface_get_data(surface),
            CAIRO_FORMAT_RGB24, pixels.width, pixels.height, cairo_image_surface_get_stride(surface)));
    }
    return true;
}

bool FadeCache::drawInBands(const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser,
    render::PaintFunction paint, Unwritten& unwritten, bool& opaque)
{
    // As drawKept does into a new bitmap, but a band of rows at a time through a small one: a row that comes out
    // all one opaque colour (that of the first such row) is left unwritten, its memory never touched.
    m_bitmap.reset();
    auto made = gfx::BitmapContext::createWithPixels(pixels.size());
    auto band = gfx::BitmapContext::createWithPixels({ pixels.width, kBandRows + 2 * kBandMargin });
    if (!made.hasValue() || !band.hasValue())
        return false;
    m_bitmap = std::move(made.value());
    cairo_surface_t* target = m_bitmap->surface();
    cairo_surface_t* scratch = band.value()->surface();
    cairo_surface_flush(target);
    std::uint8_t* targetData = cairo_image_surface_get_data(target);
    std::uint8_t* scratchData = cairo_image_surface_get_data(scratch);
    size_t targetStride = size_t(cairo_image_surface_get_stride(target));
    size_t scratchStride = size_t(cairo_image_surface_get_stride(scratch));
    size_t rowBytes = size_t(pixels.width) * 4;
    unwritten = { std::vector<bool>(size_t(pixels.height), false), 0 };
    bool colourFound = false;
    std::uint32_t alpha = 0xff000000;
    for (int top = 0; top < pixels.height; top += kBandRows) {
        if (top > 0) {
            // Only the band's own rows are taken: what the margins held is never read, as drawing a pixel reads
            // only that pixel below it.
            cairo_surface_flush(scratch);
            std::memset(scratchData + scratchStride * size_t(kBandMargin), 0, scratchStride * size_t(kBandRows));
            cairo_surface_mark_dirty(scratch);
        }
        auto& context = band.value()->context();
        {
            gfx::GraphicsStateSaver saver(context);
            context.translate(-pixels.x, -(pixels.y + top - kBandMargin));
            context.concatCTM(deviceFromUser);
            paint(context);
        }
        cairo_surface_flush(scratch);
        for (int y = top; y < std::min(top + kBandRows, pixels.height); ++y) {
            const std::uint8_t* row = scratchData + size_t(y - top + kBandMargin) * scratchStride;
            std::uint32_t first;
            std::memcpy(&first, row, 4);
            if ((first >> 24) == 0xff && (!colourFound || first == unwritten.colour)
                && fadeBlend::allPixelsAre(row, pixels.width, first)) {
                colourFound = true;
                unwritten.colour = first;
                unwritten.rows[size_t(y)] = true;
                continue;
            }
            std::memcpy(targetData + size_t(y) * targetStride, row, rowBytes);
            for (size_t x = 0; x < size_t(pixels.width); ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, row + x * 4, 4);
                alpha &= pixel;
            }
        }
    }
    cairo_surface_mark_dirty(target);
    opaque = (alpha >> 24) == 0xff;
    m_picture = gfx::Image::adoptSurface(cairo_surface_reference(target));
    return true;
}

void FadeCache::writeUnwrittenRows()
{
    if (!m_unwritten)
        return;
    writeRows(*m_unwritten);
    m_unwritten.reset();
}

void FadeCache::writeRows(const Unwritten& unwritten)
{
    cairo_surface_t* surface = m_picture->cairoSurface();
    cairo_surface_flush(surface);
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    int width = cairo_image_surface_get_width(surface);
    for (size_t y = 0; y < unwritten.rows.size(); ++y) {
        if (unwritten.rows[y])
            std::fill_n(reinterpret_cast<std::uint32_t*>(data + y * stride), width, unwritten.colour);
    }
    cairo_surface_mark_dirty(surface);
}

void FadeCache::release()
{
    m_key.reset();
    m_sublayerVersions.clear();
    m_opaquePixels.reset();
    m_unwritten.reset();
    KeptPicture::release();
}

} // namespace ui
