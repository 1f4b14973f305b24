// PNG encoding. Rows are filtered and deflated in bands on the thread pool, each band primed with the end of
// the band before as its dictionary, and the bands' deflate output joined into one zlib stream (as parallel
// gzip tools do), so big images encode on every core at nearly the single-stream size.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cairo.h>
#include <zlib.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/Parallel.h"
#include "platform/gfx/detail/PixelConversion.h"

namespace gfx {

namespace {

    // Enough raw data per band that thread hand-off and the flush between bands cost next to nothing.
    constexpr size_t kMinimumBandBytes = 256 * 1024;
    constexpr size_t kDictionaryBytes = 32 * 1024;
    constexpr size_t kMaximumChunkBytes = 1024 * 1024;
    constexpr int kCompressionLevel = 6;
    // Mean magnitude per byte of the filtered rows above which a band is treated as photographic. Grain and
    // sensor noise leave few repeats longer than a run of one byte: there zlib's match searches cost most of
    // the CPU and find nothing (the files came out the same size or smaller without them). Flat drawings, far
    // below this, keep the full search, which shrinks them by a quarter or more.
    constexpr double kPhotographicResidual = 1.5;

    enum Filter : uint8_t {
        None = 0,
        Sub = 1,
        Up = 2,
        Average = 3,
        Paeth = 4,
    };

    uint8_t paeth(int left, int above, int upperLeft)
    {
        int estimate = left + above - upperLeft;
        int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above),
            toUpperLeft = std::abs(estimate - upperLeft);
        if (toLeft <= toAbove && toLeft <= toUpperLeft)
            return uint8_t(left);
        return uint8_t(toAbove <= toUpperLeft ? above : upperLeft);
    }

    // Writes the filter byte and the filtered row, choosing the filter whose output has the smallest sum of
    // magnitudes (as signed bytes), the usual heuristic for deflate. Returns that sum.
    unsigned filterRow(const uint8_t* row, const uint8_t* above, size_t length, int bytesPerPixel, uint8_t* out)
    {
        unsigned sums[5] = {};
        for (size_t i = 0; i < length; ++i) {
            int x = row[i];
            int left = i >= size_t(bytesPerPixel) ? row[i - bytesPerPixel] : 0;
            int up = above[i];
            int upperLeft = i >= size_t(bytesPerPixel) ? above[i - bytesPerPixel] : 0;
            auto magnitude = [](int value) { return unsigned(std::abs(int(int8_t(uint8_t(value))))); };
            sums[None] += magnitude(x);
            sums[Sub] += magnitude(x - left);
            sums[Up] += magnitude(x - up);
            sums[Average] += magnitude(x - (left + up) / 2);
            sums[Paeth] += magnitude(x - paeth(left, up, upperLeft));
        }
        uint8_t best = uint8_t(std::min_element(sums, sums + 5) - sums);
        out[0] = best;
        uint8_t* filtered = out + 1;
        for (size_t i = 0; i < length; ++i) {
            int x = row[i];
            int left = i >= size_t(bytesPerPixel) ? row[i - bytesPerPixel] : 0;
            int up = above[i];
            int upperLeft = i >= size_t(bytesPerPixel) ? above[i - bytesPerPixel] : 0;
            switch (best) {
            case None:
                filtered[i] = uint8_t(x);
                break;
            case Sub:
                filtered[i] = uint8_t(x - left);
                break;
            case Up:
                filtered[i] = uint8_t(x - up);
                break;
            case Average:
                filtered[i] = uint8_t(x - (left + up) / 2);
                break;
            default:
                filtered[i] = uint8_t(x - paeth(left, up, upperLeft));
            }
        }
        return sums[best];
    }

    // Straight RGBA (or RGB) bytes of one row of premultiplied ARGB32.
    void straightRow(const uint32_t* pixels, int width, bool withAlpha, uint8_t* out)
    {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (withAlpha && a != 255) {
                r = detail::unpremultiply(r, a);
                g = detail::unpremultiply(g, a);
                b = detail::unpremultiply(b, a);
            }
            *out++ = uint8_t(r);
            *out++ = uint8_t(g);
            *out++ = uint8_t(b);
            if (withAlpha)
                *out++ = uint8_t(a);
        }
    }

    struct Band {
        int firstRow { 0 };
        int endRow { 0 };
        std::vector<uint8_t> filtered;
        std::vector<uint8_t> compressed;
        uLong adler { 0 };
        // Sum of the filtered rows' magnitudes, to tell photographic bands from drawn ones.
        double residual { 0 };
        bool failed { false };
    };

    void appendBigEndian(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(value >> shift));
    }

    void appendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length)
    {
        appendBigEndian(out, uint32_t(length));
        size_t typeStart = out.size();
        out.insert(out.end(), type, type + 4);
        if (length)
            out.insert(out.end(), data, data + length);
        appendBigEndian(out, uint32_t(crc32(0, out.data() + typeStart, uInt(length + 4))));
    }

    bool deflateBand(Band& band, const uint8_t* dictionary, size_t dictionaryLength, bool last)
    {
        z_stream stream {};
        // Photographic bands: runs of one byte only, with no match search at all. On noisy 3240x3240 pictures
        // this took a quarter of the CPU of level 6 with a short search, for a file 0.2% smaller.
        bool photographic = band.residual > kPhotographicResidual * double(band.filtered.size());
        int strategy = photographic ? Z_RLE : Z_FILTERED;
        if (deflateInit2(&stream, photographic ? 1 : kCompressionLevel, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            return false;
        if (dictionaryLength && deflateSetDictionary(&stream, dictionary, uInt(dictionaryLength)) != Z_OK) {
            deflateEnd(&stream);
            return false;
        }
        // The bound does not count the flush marker; a little slack covers it.
        band.compressed.resize(deflateBound(&stream, uLong(band.filtered.size())) + 64);
        stream.next_in = band.filtered.data();
        stream.avail_in = uInt(band.filtered.size());
        stream.next_out = band.compressed.data();
        stream.avail_out = uInt(band.compressed.size());
        int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        int status = deflate(&stream, flush);
        bool done = last ? status == Z_STREAM_END : (status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0);
        band.compressed.resize(stream.total_out);
        deflateEnd(&stream);
        band.adler = adler32(adler32(0, nullptr, 0), band.filtered.data(), uInt(band.filtered.size()));
        return done;
    }

} // namespace

base::Expected<std::vector<uint8_t>> encodePng(const Image& source)
{
    Ref<Image> image = source.redrawnUpright();
    int width = image->pixelWidth(), height = image->pixelHeight();
    bool withAlpha = image->hasAlpha();
    int bytesPerPixel = withAlpha ? 4 : 3;
    size_t rowBytes = size_t(width) * bytesPerPixel;
    cairo_surface_t* surface = image->cairoSurface();
    const uint8_t* pixels = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));

    int rowsPerBand = int(std::max<size_t>(1, kMinimumBandBytes / (rowBytes + 1)));
    std::vector<Band> bands((height + rowsPerBand - 1) / rowsPerBand);
    for (size_t i = 0; i < bands.size(); ++i) {
        bands[i].firstRow = int(i) * rowsPerBand;
        bands[i].endRow = std::min(height, bands[i].firstRow + rowsPerBand);
    }
    double bandCost = double(rowsPerBand) * double(rowBytes);

    // Filtering a row needs the raw row above it, so each band also converts the row before its first.
    detail::parallelFor(int(bands.size()), bandCost, [&](int begin, int end) {
        std::vector<uint8_t> above(rowBytes), current(rowBytes);
        for (int index = begin; index < end; ++index) {
            Band& band = bands[index];
            band.filtered.resize(size_t(band.endRow - band.firstRow) * (rowBytes + 1));
            if (band.firstRow > 0)
                straightRow(reinterpret_cast<const uint32_t*>(pixels + size_t(band.firstRow - 1) * stride), width,
                    withAlpha, above.data());
            else
                std::fill(above.begin(), above.end(), 0);
            for (int y = band.firstRow; y < band.endRow; ++y) {
                straightRow(
                    reinterpret_cast<const uint32_t*>(pixels + size_t(y) * stride), width, withAlpha, current.data());
                band.residual += filterRow(current.data(), above.data(), rowBytes, bytesPerPixel,
                    band.filtered.data() + size_t(y - band.firstRow) * (rowBytes + 1));
                std::swap(above, current);
            }
        }
    });
    detail::parallelFor(int(bands.size()), bandCost, [&](int begin, int end) {
        for (int index = begin; index < end; ++index) {
            const uint8_t* dictionary = nullptr;
            size_t dictionaryLength = 0;
            if (index > 0) {
                const std::vector<uint8_t>& previous = bands[index - 1].filtered;
                dictionaryLength = std::min(kDictionaryBytes, previous.size());
                dictionary = previous.data() + previous.size() - dictionaryLength;
            }
            bands[index].failed
                = !deflateBand(bands[index], dictionary, dictionaryLength, index + 1 == int(bands.size()));
        }
    });

    std::vector<uint8_t> stream = { 0x78, 0x9C };
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& band : bands) {
        if (band.failed)
            return base::makeError(base::ErrorCode::Encode, "PNG: compression failed");
        stream.insert(stream.end(), band.compressed.begin(), band.compressed.end());
        adler = adler32_combine(adler, band.adler, z_off_t(band.filtered.size()));
    }
    appendBigEndian(stream, uint32_t(adler));

    std::vector<uint8_t> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<uint8_t> header;
    appendBigEndian(header, uint32_t(width));
    appendBigEndian(header, uint32_t(height));
    // 8 bits per channel, RGB(A), deflate, adaptive filtering, not interlaced.
    header.insert(header.end(), { 8, uint8_t(withAlpha ? 6 : 2), 0, 0, 0 });
    appendChunk(png, "IHDR", header.data(), header.size());
    png.reserve(png.size() + stream.size() + (stream.size() / kMaximumChunkBytes + 2) * 12);
    for (size_t offset = 0; offset < stream.size(); offset += kMaximumChunkBytes)
        appendChunk(png, "IDAT", stream.data() + offset, std::min(kMaximumChunkBytes, stream.size() - offset));
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

base::Expected<Ref<Image>> decodedAsPng(const Image& source)
{
    Ref<Image> upright = source.redrawnUpright();
    bool withAlpha = upright->hasAlpha();
    int width = upright->pixelWidth(), height = upright->pixelHeight();
    cairo_surface_t* from = upright->cairoSurface();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return base::makeError(base::ErrorCode::TooLarge, "cannot allocate the image");
    }
    cairo_surface_flush(from);
    const uint8_t* sourcePixels = cairo_image_surface_get_data(from);
    size_t sourceStride = size_t(cairo_image_surface_get_stride(from));
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    size_t stride = size_t(cairo_image_surface_get_stride(surface));
    // As the encoder writes a row (straight channels, or opaque RGB) and the decoder reads it back.
    detail::parallelFor(height, double(width), [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(sourcePixels + size_t(y) * sourceStride);
            auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
            for (int x = 0; x < width; ++x) {
                uint32_t p = in[x];
                unsigned a = withAlpha ? p >> 24 : 255, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (a != 255) {
                    r = detail::multiplyAlpha(detail::unpremultiply(r, a), a);
                    g = detail::multiplyAlpha(detail::unpremultiply(g, a), a);
                    b = detail::multiplyAlpha(detail::unpremultiply(b, a), a);
                }
                out[x] = detail::packARGB(a, r, g, b);
            }
        }
    });
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, 1, ImageOrientation::Up, withAlpha);
}

} // namespace gfx
