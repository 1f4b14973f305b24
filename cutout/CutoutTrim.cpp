/*
 * Measures the fully transparent margins of an image and crops them away. The scan reads the alpha
 * of each pixel in the cairo surface and yields four insets, from which the crop rectangle is
 * built in pixels.
 */
#include "cutout/CutoutTrim.h"

#include <cairo.h>
#include <cstdint>
#include <vector>

#include "platform/gfx/Image.h"

namespace cutout {

gfx::EdgeInsets transparentEdgeInsets(const gfx::Image& image)
{
    auto held = image.heldSurface();
    cairo_surface_t* surface = held.get();
    int width = image.pixelWidth();
    int height = image.pixelHeight();
    // The scan reads 32-bit pixels with alpha in the top byte, which holds for ARGB32 alone; other
    // formats report no margins.
    if (!surface || width <= 0 || height <= 0 || !image.hasAlpha()
        || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return {};
    const auto* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<bool> columnSeen(size_t(width), false);
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride in bytes, as cairo may pad a row beyond width times 4.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + size_t(y) * size_t(stride));
        bool rowSeen = false;
        for (int x = 0; x < width; ++x) {
            // The shift leaves only the alpha, so even an alpha of 1 counts as visible.
            if (row[x] >> 24) {
                rowSeen = true;
                columnSeen[size_t(x)] = true;
            }
        }
        if (rowSeen) {
            if (firstRow < 0)
                firstRow = y;
            lastRow = y;
        }
    }
    // Besides answering for a blank image, this guarantees a seen column, without which the two
    // loops below would run off the vector.
    if (firstRow < 0)
        return {};
    int firstColumn = 0;
    while (!columnSeen[size_t(firstColumn)])
        ++firstColumn;
    int lastColumn = width - 1;
    while (!columnSeen[size_t(lastColumn)])
        --lastColumn;
    // With a width of 10, a height of 8, and visible rows 2 to 5 and columns 3 to 7, this gives
    // top 2, left 3, bottom 2 and right 2.
    return { double(firstRow), double(firstColumn), double(height - 1 - lastRow), double(width - 1 - lastColumn) };
}

TrimmedCutout trimmedToContent(const Ref<gfx::Image>& image)
{
    if (!image)
        return {};
    int width = image->pixelWidth();
    int height = image->pixelHeight();
    gfx::IntRect full { 0, 0, width, height };
    if (image->size().width < 2.0 || image->size().height < 2.0)
        return { image, full };
    auto insets = transparentEdgeInsets(*image);
    if (insets == gfx::EdgeInsets::zero())
        return { image, full };
    // Those insets give a crop at x 3, y 2, with width 10 - 3 - 2 = 5 and height 8 - 2 - 2 = 4.
    gfx::IntRect crop { int(insets.left), int(insets.top), width - int(insets.left) - int(insets.right),
        height - int(insets.top) - int(insets.bottom) };
    auto cropped = image->cropped(crop);
    return { cropped ? cropped : image, crop };
}

} // namespace cutout
