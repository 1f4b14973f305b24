/*
 * Draws into Cairo image surfaces in memory and hands the results out as images. A bitmap comes
 * from create, which checks the size, takes a surface from the pool and scales the drawing context
 * so that callers work in points; makeImage then copies the pixels, so drawing can go on.
 * drawImageIntoNewBitmap borrows create's size checks but draws into a surface of its own, in
 * bands on the thread pool, and gives that surface away without copying it.
 */
#include "platform/gfx/BitmapContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapPool.h"
#include "platform/gfx/detail/Format.h"

namespace gfx {

namespace {

    // Pixel extent of a length in points: rounded up, ignoring the floating-point dust of products such as
    // 100.7 * 3, so a whole number of pixels is never grown by one.
    int pixelExtent(double points, double scale)
    {
        // 0.07 * 100 gives 7.000000000000001 in doubles, which ceil alone would make 8; less 1e-6
        // it gives 7. A true fraction still rounds up: 10.25 points at scale 1.5 are 15.375, so 16
        // pixels.
        double pixels = points * scale;
        return int(std::ceil(pixels - 1e-6));
    }

} // namespace

base::Expected<std::unique_ptr<BitmapContext>> BitmapContext::create(Size size, double scale, Opaque opaque)
{
    // A NaN scale fails every comparison, so !(scale > 0) refuses it along with zero and negative
    // ones.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return base::makeError(
            base::ErrorCode::InvalidArgument, detail::concat({ "bitmap size ", size.toString(), " is not valid" }));
    if (size.width <= 0 || size.height <= 0)
        return base::makeError(
            base::ErrorCode::InvalidArgument, detail::concat({ "bitmap size ", size.toString(), " is empty" }));
    double widthInPixels = size.width * scale, heightInPixels = size.height * scale;
    // Compared as doubles, before pixelExtent narrows to int, where a value out of range would be
    // undefined behaviour.
    if (widthInPixels > kMaxImageDimension || heightInPixels > kMaxImageDimension)
        return base::makeError(
            base::ErrorCode::TooLarge, detail::concat({ "bitmap size ", size.toString(), " is over the limit" }));
    IntSize pixels { pixelExtent(size.width, scale), pixelExtent(size.height, scale) };
    RETURN_IF_ERROR(Image::checkSize(pixels));
    cairo_surface_t* surface = BitmapPool::createSurface(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return base::makeError(
            base::ErrorCode::TooLarge, detail::concat({ "cannot allocate a ", pixels.toString(), " bitmap" }));
    }
    cairo_t* cr = cairo_create(surface);
    if (opaque == Opaque::Yes) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, scale, scale);
    return std::make_unique<BitmapContext>(base::PassKey<BitmapContext>(), surface, cr, size, scale, opaque);
}

base::Expected<std::unique_ptr<BitmapContext>> BitmapContext::createWithPixels(IntSize pixels, Opaque opaque)
{
    return create({ double(pixels.width), double(pixels.height) }, 1, opaque);
}

// Takes over the caller's references to the surface and the cairo_t; the destructor releases them.
BitmapContext::BitmapContext(
    base::PassKey<BitmapContext>, cairo_surface_t* surface, cairo_t* cr, Size size, double scale, Opaque opaque)
    : m_surface(surface)
    , m_cr(cr)
    , m_context(std::make_unique<GraphicsContext>(cr))
    , m_size(size)
    , m_scale(scale)
    , m_pixelSize { cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface) }
    , m_opaque(opaque)
{
}

BitmapContext::~BitmapContext()
{
    // Members are destroyed after this body, so the GraphicsContext is dropped by hand here, while
    // the cairo_t it was built on still exists.
    m_context.reset();
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

Ref<Image> BitmapContext::makeImage()
{
    cairo_surface_flush(m_surface);
    cairo_surface_t* copy = BitmapPool::createSurface(CAIRO_FORMAT_ARGB32, m_pixelSize.width, m_pixelSize.height);
    const uint8_t* from = cairo_image_surface_get_data(m_surface);
    uint8_t* to = cairo_image_surface_get_data(copy);
    int fromStride = cairo_image_surface_get_stride(m_surface);
    int toStride = cairo_image_surface_get_stride(copy);
    // Row by row, since the two strides may differ; only the width * 4 bytes of pixels are copied.
    for (int y = 0; y < m_pixelSize.height; ++y)
        std::memcpy(to + size_t(y) * toStride, from + size_t(y) * fromStride, size_t(m_pixelSize.width) * 4);
    cairo_surface_mark_dirty(copy);
    return Image::adoptSurface(copy, m_scale, ImageOrientation::Up, m_opaque == Opaque::No);
}

Pixel BitmapContext::readPixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_pixelSize.width || y >= m_pixelSize.height)
        return {};
    cairo_surface_flush(m_surface);
    const uint8_t* row
        = cairo_image_surface_get_data(m_surface) + size_t(y) * cairo_image_surface_get_stride(m_surface);
    // An ARGB32 pixel is one 32-bit value with alpha on top and colours premultiplied by it:
    // half-transparent red, 0x80800000, comes back as red 128 and alpha 128.
    uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    return { uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), uint8_t(pixel >> 24) };
}

base::Expected<Ref<Image>> drawImageIntoNewBitmap(
    const Image& image, Size size, Rect rect, InterpolationQuality quality)
{
    // Sized and checked as a bitmap context of that size would be.
    auto bitmap = BitmapContext::create(size, 1);
    if (!bitmap.hasValue())
        return bitmap.error();
    IntSize pixels = bitmap.value()->pixelSize();
    // Only the checks and the pixel size were wanted; this bitmap is let go before the surface
    // that is really drawn into is made.
    bitmap.value().reset();
    cairo_surface_t* surface = BitmapPool::createSurface(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return base::makeError(
            base::ErrorCode::TooLarge, detail::concat({ "cannot allocate a ", pixels.toString(), " bitmap" }));
    }
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Each destination pixel is sampled on its own, so bands drawn apart look like one drawing of the whole.
    size_t grain = std::max<size_t>(32, size_t(pixels.height) / 16);
    base::parallelFor(size_t(pixels.height), grain, [&](size_t begin, size_t end) {
        // The band is a view of rows begin to end (exclusive) of the shared pixels, with the whole
        // surface's stride; nothing is copied.
        cairo_surface_t* band = cairo_image_surface_create_for_data(
            data + begin * size_t(stride), CAIRO_FORMAT_ARGB32, pixels.width, int(end - begin), stride);
        // Shifts the drawing up by the rows above the band: in a band starting at row 64, row 70
        // of the whole lands on row 6, so each band can pass the same rect.
        cairo_surface_set_device_offset(band, 0, -double(begin));
        cairo_t* cr = cairo_create(band);
        {
            GraphicsContext context(cr);
            context.setInterpolationQuality(quality);
            context.drawImage(image, rect);
        }
        cairo_destroy(cr);
        cairo_surface_finish(band);
        cairo_surface_destroy(band);
    });
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, 1, ImageOrientation::Up, true);
}

} // namespace gfx
