/*
 * Scans a picture's stored pixels for the smallest box around those that pass an alpha test, then
 * crops to it. A picture that needs no trimming, or is of a kind not examined, comes back as the
 * same Ref and not as a copy.
 */
#include "photoedit/ImageTrimming.h"

#include <algorithm>
#include <cairo.h>
#include <cstdint>

#include "platform/gfx/Image.h"

namespace photoedit {

TrimmedImage trimmedToContent(bool strict, const Ref<gfx::Image>& image)
{
    if (!image)
        return { nullptr, {}, false };
    int width = image->pixelWidth();
    int height = image->pixelHeight();
    gfx::IntRect full { 0, 0, width, height };
    // Holds the surface while `data` and `row` point into its memory.
    auto held = image->heldSurface();
    auto* surface = held.get();
    if (width < 2 || height < 2 || !image->hasAlpha() || !surface
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return { image, full, true };
    // Cairo asks for a flush before its pixel memory is read directly, so that pending drawing has
    // landed.
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t threshold = strict ? 255 : 1;
    // The box starts inside out; maxX still at -1 after the scan means no pixel passed.
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) >= threshold) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return { nullptr, {}, false };
    // Both ends are inclusive, hence the + 1: columns 3 to 7 make a width of 5.
    gfx::IntRect box { minX, minY, maxX - minX + 1, maxY - minY + 1 };
    if (box.width == width && box.height == height)
        return { image, full, true };
    return { image->cropped(box), box, true };
}

} // namespace photoedit
