/*
 * Holds a layer's picture together with the blurred alpha of its shadow and the outline alpha that
 * cast it, so that the costly blur can outlive changes to the picture. The query methods tell how
 * much still serves a new drawing: all of it (`holdsDrawingOf`), the blur's size and placement
 * (`blurFits`), or the same outline (`castFrom`). The keep methods then replace the picture and
 * key around the retained blur, and `colouredShadow` tints that blur on demand.
 */
#include "platform/ui/render/ShadowCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <cairo.h>

#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/Image.h"

namespace ui {

ShadowCache::ShadowCache(const Key& key, Ref<gfx::Image> picture, gfx::IntRect deviceRect,
    std::vector<std::uint8_t> shadowAlpha, gfx::IntSize maskSize, gfx::Rect maskRect,
    std::vector<std::uint8_t> casterAlpha, bool moment, bool exact)
    : m_key(key)
    , m_picture(std::move(picture))
    , m_deviceRect(deviceRect)
    , m_shadowAlpha(std::move(shadowAlpha))
    , m_maskSize(maskSize)
    , m_maskRect(maskRect)
    , m_casterAlpha(std::move(casterAlpha))
    , m_moment(moment)
    , m_exact(exact)
{
}

void ShadowCache::takeColouredShadowOf(ShadowCache& replaced)
{
    // Sizes are compared as well as bytes, since a 4 by 2 mask and a 2 by 4 one can hold the same
    // eight values.
    if (replaced.m_maskSize != m_maskSize || replaced.m_shadowAlpha != m_shadowAlpha)
        return;
    m_shadowPicture = std::move(replaced.m_shadowPicture);
    m_shadowPictureColor = replaced.m_shadowPictureColor;
    m_stretched = std::move(replaced.m_stretched);
}

bool ShadowCache::blurFits(const Key& key, gfx::IntSize maskSize, gfx::IntSize pictureSize) const
{
    return m_key.samePlacement(key) && m_maskSize == maskSize && m_deviceRect.size() == pictureSize;
}

bool ShadowCache::holdsDrawingOf(const Key& key, gfx::IntSize pictureSize, bool madeOnce) const
{
    // A frame accepts a picture that is not exact, while a drawing made once refuses it.
    bool samePlace = m_key == key && m_deviceRect.size() == pictureSize && (!madeOnce || m_exact);
    // A picture made once takes the blur frames kept through changes where the layer is opaque, rather than
    // drawing the outline only to find it unchanged.
    return samePlace && (!m_moment || (madeOnce && m_blurOfKey));
}

bool ShadowCache::castFrom(const Key& key, gfx::IntSize maskSize, const std::vector<std::uint8_t>& casterAlpha) const
{
    return m_key.samePlacement(key) && m_maskSize == maskSize && m_casterAlpha == casterAlpha;
}

bool ShadowCache::pictureOpaque()
{
    // Worked out on first request and remembered, so whatever replaces `m_picture` must reset it.
    // No picture counts as not opaque.
    if (!m_pictureOpaque)
        m_pictureOpaque = m_picture && m_picture->opaqueAllOver();
    return *m_pictureOpaque;
}

void ShadowCache::moveTo(gfx::IntRect deviceRect, gfx::Rect maskRect)
{
    m_deviceRect = deviceRect;
    m_maskRect = maskRect;
}

void ShadowCache::keepBlurDrawingStraight(const Key& key, gfx::IntRect deviceRect, gfx::Rect maskRect, bool ofKey)
{
    // `m_exact` is left alone here: with the picture gone, it still describes how the retained
    // blur was made.
    m_key = key;
    m_picture = nullptr;
    m_pictureOpaque.reset();
    m_moment = true;
    m_blurOfKey = ofKey;
    moveTo(deviceRect, maskRect);
}

void ShadowCache::keepPicture(Ref<gfx::Image> picture, gfx::IntRect deviceRect, gfx::Rect maskRect, bool exact)
{
    m_picture = std::move(picture);
    m_pictureOpaque.reset();
    m_moment = false;
    m_blurOfKey = false;
    // The blur stays from an earlier drawing, so the whole is exact only if both it and the new
    // picture are. `m_key` is unchanged too, so the picture must be one drawn for that key.
    m_exact = m_exact && exact;
    moveTo(deviceRect, maskRect);
}

void ShadowCache::keepBlur(
    const Key& key, Ref<gfx::Image> picture, gfx::IntRect deviceRect, gfx::Rect maskRect, bool moment, bool exact)
{
    m_key = key;
    m_picture = std::move(picture);
    m_pictureOpaque.reset();
    m_moment = moment;
    // With `moment` set this makes `holdsDrawingOf` refuse every request, because the blur is not
    // known to be that of the new key.
    m_blurOfKey = false;
    m_exact = exact;
    moveTo(deviceRect, maskRect);
}

Ref<gfx::Image> ShadowCache::colouredShadow(const gfx::Color& color)
{
    // One colour is remembered at a time; asking for another replaces the picture, while the alpha
    // beneath stays.
    if (m_shadowPicture && m_shadowPictureColor == color)
        return m_shadowPicture;
    cairo_surface_t* surface = gfx::BitmapPool::createSurface(CAIRO_FORMAT_ARGB32, m_maskSize.width, m_maskSize.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        // The remembered picture and colour are untouched on failure, so a later call can try
        // again.
        return nullptr;
    }
    // Cairo requires a flush before its pixels are written directly and `cairo_surface_mark_dirty`
    // afterwards, or it may draw from stale contents.
    cairo_surface_flush(surface);
    // Premultiplied colour for each alpha value, so every pixel is one look-up.
    double alpha = std::clamp(color.alpha, 0.0, 1.0);
    std::array<std::uint32_t, 256> pixelFor {};
    for (int value = 0; value < 256; ++value) {
        // With a colour alpha of 0.5, a mask value of 128 gives a pixel alpha of 64, and a red of
        // 0.5 is stored as 32. Clamping keeps each channel at or below the alpha, as premultiplied
        // pixels need.
        double a = alpha * value / 255.0;
        auto channel = [a](double c) { return std::uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * a * 255)); };
        pixelFor[value] = channel(1) << 24 | channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
    }
    std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < m_maskSize.height; ++y) {
        auto* to = reinterpret_cast<std::uint32_t*>(pixels + size_t(y) * stride);
        // The mask's rows are packed without padding, while the surface's are `stride` bytes
        // apart, so the two offsets are reckoned separately. `m_shadowAlpha` must hold at least
        // width times height bytes.
        const std::uint8_t* from = m_shadowAlpha.data() + size_t(y) * m_maskSize.width;
        for (int x = 0; x < m_maskSize.width; ++x)
            to[x] = pixelFor[from[x]];
    }
    cairo_surface_mark_dirty(surface);
    m_shadowPicture = gfx::Image::adoptSurface(surface);
    m_shadowPictureColor = color;
    return m_shadowPicture;
}

} // namespace ui
