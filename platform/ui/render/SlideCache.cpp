/*
 * Keeps a drawn picture under a key, with the parts recorded per layer, and replaces either the
 * whole picture or a band of its rows. redraw() drops the key and startRecording() sets it again,
 * so mayMend() refuses until recording has begun. mendRows() needs the bitmap of an earlier draw.
 */
#include "platform/ui/render/SlideCache.h"

#include <cstring>
#include <utility>

#include <cairo.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/render/FadeBlend.h"

namespace ui {

bool SlideCache::mayMend(const Key& key) const
{
    if (!m_key || !m_picture || !m_bitmap || m_key->treeVersion == key.treeVersion)
        return false;
    // Taking over the kept version leaves the other key fields to decide: versions 7 and 8 pass if
    // all else is equal.
    Key same = key;
    same.treeVersion = m_key->treeVersion;
    return same == *m_key;
}

bool SlideCache::redraw(
    const gfx::IntRect& pixels, const gfx::AffineTransform& deviceFromUser, render::PaintFunction paint)
{
    // Dropped before drawing, so a failed draw leaves no key vouching for the pixels.
    m_key.reset();
    if (!drawPicture(pixels, deviceFromUser, paint))
        return false;
    m_opaque = m_picture->opaqueAllOver();
    ++drawCount;
    return true;
}

void SlideCache::mendRows(gfx::BitmapContext& rows, int from, int top, int bottom)
{
    cairo_surface_t* drawn = rows.surface();
    cairo_surface_flush(drawn);
    // The picture's pixels are written in place: its image is let go first and made anew after.
    m_picture = nullptr;
    cairo_surface_t* kept = m_bitmap->surface();
    cairo_surface_flush(kept);
    fadeBlend::forgetFlatSpans(kept);
    const std::uint8_t* source = cairo_image_surface_get_data(drawn);
    std::uint8_t* target = cairo_image_surface_get_data(kept);
    size_t sourceStride = size_t(cairo_image_surface_get_stride(drawn));
    size_t targetStride = size_t(cairo_image_surface_get_stride(kept));
    int width = cairo_image_surface_get_width(kept);
    // Starts from the old answer, as rows outside the band are not read: a picture once
    // translucent stays so until redraw().
    bool opaque = m_opaque;
    for (int y = top; y < bottom; ++y) {
        // Row 0 of `rows` is the picture's row `from`: with `from` 40, y 42 reads row 2. `top`
        // must not be less than `from`.
        const std::uint8_t* row = source + size_t(y - from) * sourceStride;
        std::memcpy(target + size_t(y) * targetStride, row, size_t(width) * 4);
        if (opaque) {
            // ANDed alphas stay 0xff only if each pixel's is: 0xff with 0x80 gives 0x80.
            std::uint32_t all = 0xffffffff;
            auto* values = reinterpret_cast<const std::uint32_t*>(row);
            for (int x = 0; x < width; ++x)
                all &= values[x];
            opaque = (all >> 24) == 0xff;
        }
    }
    cairo_surface_mark_dirty(kept);
    m_opaque = opaque;
    m_picture = gfx::Image::adoptSurface(cairo_surface_reference(kept));
    ++mendCount;
}

void SlideCache::startRecording(const Key& key)
{
    m_key = key;
    m_parts.clear();
    m_uncut.clear();
    m_widestStroke = 0;
}

void SlideCache::record(const void* layer, Part&& part)
{
    m_parts.insert_or_assign(layer, std::move(part));
}

const SlideCache::Part* SlideCache::recorded(const void* layer) const
{
    // An address can be reused after its layer dies, so the weak reference must still lead to this
    // layer.
    auto found = m_parts.find(layer);
    if (found == m_parts.end() || found->second.layer.lock().get() != layer)
        return nullptr;
    return &found->second;
}

void SlideCache::release()
{
    m_key.reset();
    m_parts.clear();
    m_uncut.clear();
    KeptPicture::release();
}

} // namespace ui
