/*
 * Keeps a still bitmap's pixels in one ARGB32 Cairo surface and hands them out for reading,
 * converting, cropping and turning. The copying factories check the size, allocate through
 * makeSurface, fill the rows and pass the surface to adoptSurface, which wraps it in an Image.
 * Readers go through heldSurface, which decodes pixels that were let go and returns a pointer that
 * keeps them in memory. releasePixels, heldSurface and cairoSurface share m_pixels and
 * m_decodedFrom under m_pixelsLock, and the owner count of m_pixels decides whether the pixels may
 * go.
 */
#include "platform/gfx/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <cairo.h>

#include "platform/base/Assert.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/EncodedSources.h"
#include "platform/gfx/detail/Format.h"
#include "platform/gfx/detail/Parallel.h"
#include "platform/gfx/detail/PixelConversion.h"

namespace gfx {

namespace {

    // Zero, negative, infinite and NaN scales become 1, because size() divides by the scale. NaN
    // needs no test of its own: it fails `scale > 0`.
    double saneScale(double scale)
    {
        return scale > 0 && std::isfinite(scale) ? scale : 1;
    }

    // The caller gets the one reference to the new surface and must pass it on or destroy it.
    // Cairo clears a new image surface to zero, which createTransparent relies on.
    base::Expected<cairo_surface_t*> makeSurface(IntSize size)
    {
        RETURN_IF_ERROR(Image::checkSize(size));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
        // Cairo reports a failed allocation through the status of the surface it returns, not
        // through a null pointer, and that surface is destroyed like any other.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return base::makeError(
                base::ErrorCode::TooLarge, detail::concat({ "cannot allocate a ", size.toString(), " image" }));
        }
        return surface;
    }

    // The stride counts bytes, so the row is found on the byte pointer before the cast to pixels.
    // `y` must be a row of the surface; nothing checks it here.
    uint32_t* rowOf(cairo_surface_t* surface, int y)
    {
        return reinterpret_cast<uint32_t*>(
            cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface));
    }

} // namespace

std::string Pixel::toString() const
{
    return detail::concat({ "Pixel(", std::to_string(r), ", ", std::to_string(g), ", ", std::to_string(b), ", ",
        std::to_string(a), ")" });
}

// Both the sides and the product are bounded: 20000 x 10000 is exactly 200,000,000 pixels and
// passes, while 20000 x 10001 is refused although neither side is too long.
base::Expected<void> Image::checkSize(IntSize size)
{
    if (size.width <= 0 || size.height <= 0)
        return base::makeError(
            base::ErrorCode::InvalidArgument, detail::concat({ "image size ", size.toString(), " is empty" }));
    if (size.width > kMaxImageDimension || size.height > kMaxImageDimension
        || int64_t(size.width) * size.height > kMaxImagePixels)
        return base::makeError(
            base::ErrorCode::TooLarge, detail::concat({ "image size ", size.toString(), " is over the limit" }));
    return {};
}

// One reference to the surface. Who may read the pixels is counted by the pointers to this, not by Cairo's own
// count: that one is for debugging, and reading it promises no order with readers on other threads letting go.
struct Image::Pixels {
    // Takes over the reference without adding one, and the destructor gives it back. A copy would
    // give the same reference back twice, so copying is deleted.
    explicit Pixels(cairo_surface_t* adopted)
        : surface(adopted)
    {
    }
    ~Pixels() { cairo_surface_destroy(surface); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    cairo_surface_t* const surface;
};

Image::Image(base::PassKey<Image>, cairo_surface_t* surface, double scale, ImageOrientation orientation, bool hasAlpha)
    : Image(base::PassKey<Image>(), std::make_shared<Pixels>(surface),
        { cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface) }, scale, orientation,
        hasAlpha)
{
}

// Takes pixels that may already belong to another image. The scale passes through saneScale here,
// so m_scale is positive and finite whichever constructor was called.
Image::Image(base::PassKey<Image>, std::shared_ptr<Pixels> pixels, IntSize size, double scale,
    ImageOrientation orientation, bool hasAlpha)
    : m_pixels(std::move(pixels))
    , m_width(size.width)
    , m_height(size.height)
    , m_scale(saneScale(scale))
    , m_orientation(orientation)
    , m_hasAlpha(hasAlpha)
{
}

// The flags are read first, so an image with neither kept copies nor encoded bytes skips the
// cleanup.
Image::~Image()
{
    if (m_holdsResampled.load(std::memory_order_acquire))
        forgetResampled();
    if (m_keepsEncodedSource.load(std::memory_order_acquire))
        EncodedSources::forget(*this);
}

std::shared_ptr<cairo_surface_t> Image::heldSurface() const
{
    // The lock stays held through the decoding below: a second reader that finds the pixels gone
    // waits here and then uses what the first one decoded.
    std::lock_guard lock(m_pixelsLock);
    if (!m_pixels) {
        // The same bytes through the same decoder, at the same size, give the same pixels. They decoded once, so only
        // memory running out can fail here, and a picture without its pixels would corrupt whatever is made from it.
        auto decoded = decodeImageAtSize(*m_decodedFrom, pixelSize());
        VANTOR_ASSERT(decoded.hasValue() && decoded.value()->pixelSize() == pixelSize());
        // Just the pixels are taken from the decoded picture. This image keeps its own scale,
        // orientation and alpha flag.
        m_pixels = decoded.value()->m_pixels;
    }
    // Shares the ownership of the pixels, pointing at their surface.
    return { m_pixels, m_pixels->surface };
}

cairo_surface_t* Image::cairoSurface() const
{
    // The hold makes sure the pixels are present and keeps the owner count above one, so
    // releasePixels cannot take them between the two locks. heldSurface locks the same mutex,
    // which is not recursive, so it must return before the lock is taken here.
    auto held = heldSurface();
    std::lock_guard lock(m_pixelsLock);
    // Without the bytes to decode from, releasePixels refuses, and so the bare pointer stays valid
    // while the image lives.
    m_decodedFrom = nullptr;
    return m_pixels->surface;
}

bool Image::releasePixels() const
{
    // Declared outside the locked block so that the surface is destroyed after the lock is
    // dropped, without making readers wait for it.
    std::shared_ptr<Pixels> released;
    {
        std::lock_guard lock(m_pixelsLock);
        // Pixels that were let go earlier count as success, so asking twice is harmless.
        if (!m_pixels)
            return true;
        // Holds are handed out only under this lock, so none can appear meanwhile; a count of one cannot grow.
        if (!m_decodedFrom || m_pixels.use_count() != 1)
            return false;
        released = std::move(m_pixels);
    }
    // The last owner's letting go is ordered after every earlier holder's, so the pixels are freed after the
    // last read of them on any thread.
    released.reset();
    return true;
}

bool Image::holdsPixelsForTesting() const
{
    std::lock_guard lock(m_pixelsLock);
    return m_pixels != nullptr;
}

Ref<Image> Image::adoptSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation, bool hasAlpha)
{
    VANTOR_ASSERT(surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE);
    VANTOR_ASSERT(cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32);
    // Finishes any pending drawing, since the pixel data is read directly from here on.
    cairo_surface_flush(surface);
    return std::make_shared<Image>(base::PassKey<Image>(), surface, scale, orientation, hasAlpha);
}

base::Expected<Ref<Image>> Image::copySurface(cairo_surface_t* source, double scale, ImageOrientation orientation)
{
    if (!source || cairo_surface_status(source) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE)
        return base::makeError(base::ErrorCode::InvalidArgument, "not an image surface");
    cairo_format_t format = cairo_image_surface_get_format(source);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_A8)
        return base::makeError(base::ErrorCode::Unsupported, "unsupported surface format");
    IntSize size { cairo_image_surface_get_width(source), cairo_image_surface_get_height(source) };
    ASSIGN_OR_RETURN(cairo_surface_t * surface, makeSurface(size));
    cairo_surface_flush(source);
    const uint8_t* sourceData = cairo_image_surface_get_data(source);
    int sourceStride = cairo_image_surface_get_stride(source);
    // A row writes nothing but its own pixels, so ranges of rows can be filled at the same time.
    detail::parallelFor(size.height, size.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const uint8_t* from = sourceData + size_t(y) * sourceStride;
            uint32_t* to = rowOf(surface, y);
            if (format == CAIRO_FORMAT_ARGB32) {
                // Copies the width and not the stride, because the two surfaces may pad their rows
                // differently.
                std::memcpy(to, from, size_t(size.width) * 4);
            } else if (format == CAIRO_FORMAT_RGB24) {
                // The top byte of an RGB24 pixel is undefined, so full alpha is put there:
                // 0x00336699 becomes 0xFF336699.
                const uint32_t* pixels = reinterpret_cast<const uint32_t*>(from);
                for (int x = 0; x < size.width; ++x)
                    to[x] = pixels[x] | 0xFF000000u;
            } else {
                // An A8 pixel is coverage without colour and becomes premultiplied black: 0x80
                // gives 0x80000000.
                for (int x = 0; x < size.width; ++x)
                    to[x] = uint32_t(from[x]) << 24;
            }
        }
    });
    // The rows were written behind Cairo's back, so it has to be told that its surface changed.
    cairo_surface_mark_dirty(surface);
    return adoptSurface(surface, scale, orientation, format != CAIRO_FORMAT_RGB24);
}

base::Expected<Ref<Image>> Image::fromRGBA(const uint8_t* pixels, IntSize size, size_t bytesPerRow,
    AlphaFormat alphaFormat, double scale, ImageOrientation orientation)
{
    // A negative width counts as zero here, since cast to size_t it would become huge; makeSurface
    // then refuses it as empty. A width of 10 needs rows at least 40 bytes apart.
    if (!pixels || bytesPerRow < size_t(std::max(size.width, 0)) * 4)
        return base::makeError(base::ErrorCode::InvalidArgument, "RGBA rows are shorter than the width");
    ASSIGN_OR_RETURN(cairo_surface_t * surface, makeSurface(size));
    bool premultiplied = alphaFormat == AlphaFormat::Premultiplied;
    detail::parallelFor(size.height, size.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            detail::rgbaRowToARGB32(pixels + size_t(y) * bytesPerRow, rowOf(surface, y), size.width, premultiplied);
    });
    cairo_surface_mark_dirty(surface);
    // The image is marked as having alpha whatever the pixels hold; opaqueAllOver finds out by
    // reading them.
    return adoptSurface(surface, scale, orientation, true);
}

base::Expected<Ref<Image>> Image::createTransparent(IntSize size, double scale)
{
    ASSIGN_OR_RETURN(cairo_surface_t * surface, makeSurface(size));
    return adoptSurface(surface, scale, ImageOrientation::Up, true);
}

// A stored 200 x 100 picture at scale 2 is 100 x 50 points when Up, and 50 x 100 when Left.
Size Image::size() const
{
    if (orientationSwapsAxes(m_orientation))
        return { m_height / m_scale, m_width / m_scale };
    return { m_width / m_scale, m_height / m_scale };
}

Ref<Image> Image::withScaleAndOrientation(double scale, ImageOrientation orientation) const
{
    // Decodes the pixels if they were let go and keeps them until m_pixels is copied under the
    // lock. Both images then own them, so releasePixels on either one refuses while the other
    // lives.
    auto held = heldSurface();
    std::lock_guard lock(m_pixelsLock);
    return std::make_shared<Image>(base::PassKey<Image>(), m_pixels, pixelSize(), scale, orientation, m_hasAlpha);
}

Ref<Image> Image::redrawnUpright() const
{
    if (m_orientation == ImageOrientation::Up)
        return std::const_pointer_cast<Image>(shared_from_this());
    // A quarter turn swaps the sides, so the target is as wide as the stored picture is high.
    IntSize shown = orientationSwapsAxes(m_orientation) ? IntSize { m_height, m_width } : IntSize { m_width, m_height };
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, shown.width, shown.height);
    cairo_t* cr = cairo_create(surface);
    // The transform takes stored coordinates to shown ones, so painting the stored surface at the
    // origin fills the target exactly.
    AffineTransform t = orientationTransform(m_orientation, pixelSize());
    cairo_matrix_t matrix { t.a, t.b, t.c, t.d, t.tx, t.ty };
    cairo_transform(cr, &matrix);
    cairo_set_source_surface(cr, heldSurface().get(), 0, 0);
    // Quarter turns and mirrors map pixel centres onto pixel centres, so nearest sampling is exact.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return adoptSurface(surface, m_scale, ImageOrientation::Up, m_hasAlpha);
}

// `rect` is in stored pixels, before orientation. On a 100 pixel wide image, a rect at x = -10
// that is 30 wide is clipped to x = 0 and 20 wide.
Ref<Image> Image::cropped(IntRect rect) const
{
    IntRect area = rect.intersection({ 0, 0, m_width, m_height });
    if (area.isEmpty())
        return nullptr;
    auto pixels = heldSurface();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
    for (int y = 0; y < area.height; ++y)
        std::memcpy(rowOf(surface, y), rowOf(pixels.get(), area.y + y) + area.x, size_t(area.width) * 4);
    cairo_surface_mark_dirty(surface);
    return adoptSurface(surface, m_scale, m_orientation, m_hasAlpha);
}

// The channels come out as stored, multiplied by alpha: 0x80402010 gives r 0x40, g 0x20, b 0x10
// and a 0x80. Each call inside the image takes the lock and may decode, so loops over many pixels
// do better with one heldSurface.
Pixel Image::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return {};
    uint32_t pixel = rowOf(heldSurface().get(), y)[x];
    return { uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), uint8_t(pixel >> 24) };
}

// Gathers the bits in which a row's pixels differ from the first pixel and tests them once per
// row, so the inner loop has no branch. The scan stops at the first row that differs.
std::optional<Pixel> Image::uniformPixel() const
{
    auto pixels = heldSurface();
    uint32_t first = rowOf(pixels.get(), 0)[0];
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = rowOf(pixels.get(), y);
        uint32_t differs = 0;
        for (int x = 0; x < m_width; ++x)
            differs |= row[x] ^ first;
        if (differs)
            return std::nullopt;
    }
    return pixelAt(0, 0);
}

// Rows have no padding: a 3 x 2 image gives 24 bytes, with the second row at byte 12.
std::vector<uint8_t> Image::toRGBA(AlphaFormat alphaFormat) const
{
    std::vector<uint8_t> bytes(size_t(m_width) * m_height * 4);
    copyRGBA(bytes.data(), size_t(m_width) * 4, alphaFormat);
    return bytes;
}

namespace {

    // Whether every pixel of the row has full alpha: a whole row at a time, so the loop vectorises.
    bool rowOpaque(const uint8_t* data, int stride, int y, int width)
    {
        auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        // ANDing the pixels keeps an alpha bit only if it is set in all of them: alphas 0xFF and
        // 0xFE leave 0xFE, so the row is not opaque.
        uint32_t all = 0xffffffff;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        return (all >> 24) == 0xff;
    }

} // namespace

// Ignores m_hasAlpha and scans again on each call, unlike opaqueRows, which keeps its answer.
bool Image::opaqueAllOver() const
{
    auto pixels = heldSurface();
    if (cairo_image_surface_get_format(pixels.get()) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(pixels.get());
    const uint8_t* data = cairo_image_surface_get_data(pixels.get());
    int stride = cairo_image_surface_get_stride(pixels.get());
    if (!data || m_width <= 0 || m_height <= 0)
        return false;
    // Most pictures that are not opaque fail on the first row.
    for (int y = 0; y < m_height; ++y) {
        if (!rowOpaque(data, stride, y, m_width))
            return false;
    }
    return true;
}

std::optional<std::pair<int, int>> Image::opaqueRows() const
{
    // The first caller scans while others wait, and the answer outlasts releasePixels, since
    // decoding again gives the same pixels.
    std::call_once(m_opaqueRowsFound, [this] {
        if (!m_hasAlpha) {
            m_opaqueRows = std::pair(0, m_height);
            return;
        }
        auto pixels = heldSurface();
        cairo_surface_flush(pixels.get());
        const uint8_t* data = cairo_image_surface_get_data(pixels.get());
        int stride = cairo_image_surface_get_stride(pixels.get());
        if (!data || m_width <= 0 || m_height <= 0)
            return;
        // Closes in from both ends. With 10 rows of which 0, 1 and 9 are not opaque, the result is
        // (2, 9); if row 5 is not opaque either, there is none.
        int first = 0, last = m_height;
        while (first < last && !rowOpaque(data, stride, first, m_width))
            ++first;
        while (last > first && !rowOpaque(data, stride, last - 1, m_width))
            --last;
        for (int y = first; y < last; ++y) {
            if (!rowOpaque(data, stride, y, m_width))
                return;
        }
        // When no row is opaque, `first` has run up to `last` and the result stays empty.
        if (last > first)
            m_opaqueRows = std::pair(first, last);
    });
    return m_opaqueRows;
}

// `destination` must have room for m_height rows placed bytesPerRow apart, the last one at least
// m_width * 4 bytes long.
void Image::copyRGBA(uint8_t* destination, size_t bytesPerRow, AlphaFormat alphaFormat) const
{
    bool straight = alphaFormat == AlphaFormat::Straight;
    auto pixels = heldSurface();
    detail::parallelFor(m_height, m_width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            detail::argb32RowToRGBA(rowOf(pixels.get(), y), destination + size_t(y) * bytesPerRow, m_width, straight);
    });
}

bool orientationSwapsAxes(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Left:
    case ImageOrientation::Right:
    case ImageOrientation::LeftMirrored:
    case ImageOrientation::RightMirrored:
        return true;
    default:
        return false;
    }
}

// A point (x, y) goes to (a*x + c*y + tx, b*x + d*y + ty), and the offsets bring the turned
// picture back to the origin. For Left, x' = y and y' = w - x: in a 200 x 100 picture the top
// right corner (200, 0) lands on (0, 0), and (0, 100) on (100, 200).
AffineTransform orientationTransform(ImageOrientation orientation, IntSize stored)
{
    double w = stored.width, h = stored.height;
    switch (orientation) {
    case ImageOrientation::Up:
        return {};
    case ImageOrientation::Down:
        return { -1, 0, 0, -1, w, h };
    case ImageOrientation::Left:
        return { 0, -1, 1, 0, 0, w };
    case ImageOrientation::Right:
        return { 0, 1, -1, 0, h, 0 };
    case ImageOrientation::UpMirrored:
        return { -1, 0, 0, 1, w, 0 };
    case ImageOrientation::DownMirrored:
        return { 1, 0, 0, -1, 0, h };
    case ImageOrientation::LeftMirrored:
        return { 0, 1, 1, 0, 0, 0 };
    case ImageOrientation::RightMirrored:
        return { 0, -1, -1, 0, h, w };
    }
    // Reached just for a value outside the enum, which is treated as Up.
    return {};
}

} // namespace gfx
