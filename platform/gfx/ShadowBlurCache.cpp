/*
 * Blurs the alpha a shadow is cast from and keeps the results in one list under a mutex. A request
 * is cut to its non-clear box, padded by the blur's reach and compared byte for byte with the kept
 * casters; a match moves to the front of the list, while a miss is blurred into a new cairo
 * surface and put there. The lock is held for the search and for the insertion but not for the
 * blur, so other threads can go on meanwhile.
 */
#include "platform/gfx/ShadowBlurCache.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "platform/gfx/detail/Blur.h"

namespace gfx {

namespace {

    // Kept pictures (their caster and blurred alpha) past this many bytes go, least recently used first.
    constexpr std::size_t kMaxBytes = 48u << 20;
    constexpr std::size_t kMaxEntries = 96;

    struct Box {
        int left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
        bool isEmpty() const { return right <= left || bottom <= top; }
    };

    // The smallest box holding every non-zero value.
    Box opaqueBox(const std::uint8_t* alpha, int width, int height, int stride)
    {
        // Starts inside out, so the first row with coverage sets all four sides and an all-clear
        // alpha leaves the box empty.
        Box box { width, height, 0, 0 };
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = alpha + std::size_t(y) * stride;
            int first = 0;
            while (first < width && !row[first])
                ++first;
            if (first == width)
                continue;
            int last = width - 1;
            // Needs no bounds check: `first` has stopped on a non-zero value in this row.
            while (!row[last])
                --last;
            box.left = std::min(box.left, first);
            box.right = std::max(box.right, last + 1);
            box.top = std::min(box.top, y);
            box.bottom = y + 1;
        }
        return box;
    }

    std::shared_ptr<cairo_surface_t> adopt(cairo_surface_t* surface)
    {
        // Takes over the caller's one reference; the last holder to let go destroys the surface.
        return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
    }

} // namespace

ShadowBlurCache& ShadowBlurCache::shared()
{
    static ShadowBlurCache cache;
    return cache;
}

std::optional<ShadowBlurCache::Blurred> ShadowBlurCache::blur(
    const std::uint8_t* alpha, int width, int height, int stride, double sigma)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    Box box = opaqueBox(alpha, width, height, stride);
    if (box.isEmpty())
        return std::nullopt;
    // Cut to what casts the shadow with room for the blur's spread: the same pixels as a blur of the whole,
    // found again wherever the outline moves.
    int reach = detail::gaussianBlurReach(sigma);
    int cutWidth = box.right - box.left + 2 * reach;
    int cutHeight = box.bottom - box.top + 2 * reach;
    std::vector<std::uint8_t> caster(std::size_t(cutWidth) * cutHeight, 0);
    for (int y = box.top; y < box.bottom; ++y)
        std::memcpy(caster.data() + std::size_t(y - box.top + reach) * cutWidth + reach,
            alpha + std::size_t(y) * stride + box.left, std::size_t(box.right - box.left));
    // A box starting at 2 with a reach of 6 gives -4. The position is not compared below, so a
    // moved outline still matches.
    Blurred found { nullptr, box.left - reach, box.top - reach };
    {
        std::lock_guard lock(m_mutex);
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            if (entry->width == cutWidth && entry->height == cutHeight && entry->sigma == sigma
                && entry->caster == caster) {
                m_entries.splice(m_entries.begin(), m_entries, entry);
                found.surface = entry->surface;
                return found;
            }
        }
    }

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, cutWidth, cutHeight);
    // Cairo reports a failed creation through the surface's status, not by a null pointer.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_flush(surface);
    std::uint8_t* pixels = cairo_image_surface_get_data(surface);
    int pixelStride = cairo_image_surface_get_stride(surface);
    // Copied row by row because cairo may pad its rows beyond `cutWidth`.
    for (int y = 0; y < cutHeight; ++y)
        std::memcpy(
            pixels + std::size_t(y) * pixelStride, caster.data() + std::size_t(y) * cutWidth, std::size_t(cutWidth));
    detail::gaussianBlurA8(pixels, cutWidth, cutHeight, pixelStride, sigma);
    cairo_surface_mark_dirty(surface);
    ++blurCount;
    found.surface = adopt(surface);

    // Counted here because the caster is moved into its entry below.
    std::size_t bytes = caster.size() + std::size_t(pixelStride) * cutHeight;
    // A picture over a quarter of the budget is returned but not kept, so it cannot push out many
    // smaller ones.
    if (bytes <= kMaxBytes / 4) {
        std::lock_guard lock(m_mutex);
        m_entries.push_front(Entry { cutWidth, cutHeight, sigma, std::move(caster), found.surface });
        m_bytes += bytes;
        while (m_bytes > kMaxBytes || m_entries.size() > kMaxEntries) {
            auto& last = m_entries.back();
            // Must match the sum added on insertion, or `m_bytes` drifts.
            m_bytes
                -= last.caster.size() + std::size_t(cairo_image_surface_get_stride(last.surface.get())) * last.height;
            m_entries.pop_back();
        }
    }
    return found;
}

void ShadowBlurCache::clear()
{
    std::lock_guard lock(m_mutex);
    // Pictures already handed out live on through their shared_ptr.
    m_entries.clear();
    m_bytes = 0;
}

} // namespace gfx
