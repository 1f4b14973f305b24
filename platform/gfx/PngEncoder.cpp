// PNG encoding. Rows are filtered and deflated in bands on the thread pool, each band primed with the end of
// the band before as its dictionary, and the bands' deflate output joined into one zlib stream (as parallel
// gzip tools do), so big images encode on every core at nearly the single-stream size. Each band is one IDAT
// chunk, checksummed where it was compressed.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <cairo.h>
#include <zlib.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/Parallel.h"
#include "platform/gfx/detail/PixelConversion.h"
#include "platform/gfx/detail/PngRowFilter.h"

namespace gfx {

namespace {

    // Enough raw data per band that thread hand-off and the flush between bands cost next to nothing.
    constexpr size_t kMinimumBandBytes = 256 * 1024;
    constexpr size_t kDictionaryBytes = 32 * 1024;
    // Drawings' level: on memes, stickers and text it took three quarters of level 6's CPU for files within
    // 1.5% of its size.
    constexpr int kDrawnLevel = 4;
    // Share of zero bytes in a band's filtered rows from which it is treated as drawn. Flat fills, text and
    // smooth gradients leave 95% or more; photographs, even smooth or enlarged ones, leave under 65%. In the
    // latter zlib's match searches cost most of the CPU and find little: runs of one byte only, with no
    // search at all, took a fifth to a tenth of the CPU of a full search for files no larger or up to 7% larger.
    // Drawings keep a match search, which shrinks text by a quarter or more.
    constexpr double kDrawnZeroShare = 0.85;
    // Space before each converted row: its left neighbours, which are zero.
    constexpr size_t kLeftEdge = 4;

    // detail::unpremultiply for every alpha and value, 64 KB: three look-ups a translucent pixel instead of
    // three divisions.
    const uint8_t* unpremultiplied()
    {
        static const std::unique_ptr<uint8_t[]> table = [] {
            auto values = std::make_unique<uint8_t[]>(256 * 256);
            for (unsigned alpha = 0; alpha < 256; ++alpha) {
                for (unsigned value = 0; value < 256; ++value)
                    values[alpha * 256 + value] = detail::unpremultiply(value, alpha);
            }
            return values;
        }();
        return table.get();
    }

    // Straight RGBA (or RGB) bytes of one row of premultiplied ARGB32.
    void straightRow(const uint32_t* pixels, int width, bool withAlpha, uint8_t* out)
    {
        const uint8_t* table = withAlpha ? unpremultiplied() : nullptr;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (withAlpha && a != 255) {
                const uint8_t* row = table + a * 256;
                r = row[r];
                g = row[g];
                b = row[b];
            }
            *out++ = uint8_t(r);
            *out++ = uint8_t(g);
            *out++ = uint8_t(b);
            if (withAlpha)
                *out++ = uint8_t(a);
        }
    }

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

    struct Band {
        int firstRow { 0 };
        int endRow { 0 };
        // The chunk's type and data (the stream's closing checksum is added to the last band's). Not zeroed:
        // only the compressed bytes are written, and pages of the rest are never touched.
        std::unique_ptr<uint8_t[]> chunk;
        size_t chunkLength { 0 };
        uLong chunkCrc { 0 };
        uLong adler { 0 };
        size_t rawBytes { 0 };
        bool failed { false };
    };

    struct Layout {
        const uint8_t* pixels { nullptr };
        size_t stride { 0 };
        int width { 0 };
        bool withAlpha { false };
        int bytesPerPixel { 0 };
        size_t rowBytes { 0 };
        int dictionaryRows { 0 };
        size_t bandCount { 0 };
    };

    // Filters and deflates bands one after another, carrying the rows that the next band needs.
    class BandEncoder {
    public:
        explicit BandEncoder(const Layout& layout)
            : m_layout(layout)
            , m_above(kLeftEdge + layout.rowBytes)
            , m_current(kLeftEdge + layout.rowBytes)
        {
        }

        ~BandEncoder()
        {
            if (m_deflating)
                deflateEnd(&m_stream);
        }

        BandEncoder(const BandEncoder&) = delete;
        BandEncoder& operator=(const BandEncoder&) = delete;

        void encode(Band& band, size_t index, bool continuesPrevious)
        {
            size_t filteredRowBytes = m_layout.rowBytes + 1;
            int dictionaryRows = std::min(band.firstRow, m_layout.dictionaryRows);
            size_t dictionaryOffset = size_t(dictionaryRows) * filteredRowBytes;
            size_t bandBytes = size_t(band.endRow - band.firstRow) * filteredRowBytes;
            if (continuesPrevious && m_filtered.size() >= dictionaryOffset) {
                // The rows before this band are the end of the last one, and m_above holds its last row.
                std::memmove(
                    m_filtered.data(), m_filtered.data() + m_filtered.size() - dictionaryOffset, dictionaryOffset);
                m_filtered.resize(dictionaryOffset + bandBytes);
            } else {
                m_filtered.resize(dictionaryOffset + bandBytes);
                int first = band.firstRow - dictionaryRows;
                if (first > 0)
                    convertRow(first - 1, m_above);
                else
                    std::fill(m_above.begin(), m_above.end(), 0);
                filterRows(first, band.firstRow, m_filtered.data());
            }
            size_t zeros = filterRows(band.firstRow, band.endRow, m_filtered.data() + dictionaryOffset);
            size_t residualBytes = size_t(band.endRow - band.firstRow) * m_layout.rowBytes;
            bool drawn = double(zeros) >= kDrawnZeroShare * double(residualBytes);
            size_t dictionaryLength = std::min(kDictionaryBytes, dictionaryOffset);
            const uint8_t* data = m_filtered.data() + dictionaryOffset;
            band.failed = !deflateBand(band, data, bandBytes, data - dictionaryLength, dictionaryLength, drawn,
                index == 0, index + 1 == m_layout.bandCount);
            band.adler = adler32(adler32(0, nullptr, 0), data, uInt(bandBytes));
            band.rawBytes = bandBytes;
        }

    private:
        void convertRow(int y, std::vector<uint8_t>& into)
        {
            straightRow(reinterpret_cast<const uint32_t*>(m_layout.pixels + size_t(y) * m_layout.stride),
                m_layout.width, m_layout.withAlpha, into.data() + kLeftEdge);
        }

        // Filters rows [first, end) to `out`, each after its filter byte; m_above holds the row before
        // `first` and is left holding the row before `end`. Returns the number of zero residuals.
        size_t filterRows(int first, int end, uint8_t* out)
        {
            size_t zeros = 0;
            for (int y = first; y < end; ++y) {
                convertRow(y, m_current);
                const uint8_t* row = m_current.data() + kLeftEdge;
                const uint8_t* above = m_above.data() + kLeftEdge;
                auto filter = detail::choosePngFilter(row, above, m_layout.rowBytes, m_layout.bytesPerPixel);
                *out++ = uint8_t(filter);
                zeros += detail::applyPngFilter(filter, row, above, m_layout.rowBytes, m_layout.bytesPerPixel, out);
                out += m_layout.rowBytes;
                std::swap(m_above, m_current);
            }
            return zeros;
        }

        // One deflate state serves all the thread's bands: a fresh one per band cost more in allocation and
        // page faults than in compression on photographs.
        bool deflateBand(Band& band, const uint8_t* data, size_t length, const uint8_t* dictionary,
            size_t dictionaryLength, bool drawn, bool first, bool last)
        {
            int level = drawn ? kDrawnLevel : 1, strategy = drawn ? Z_FILTERED : Z_RLE;
            if (!m_deflating) {
                if (deflateInit2(&m_stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
                    return false;
                m_deflating = true;
            } else if (deflateReset(&m_stream) != Z_OK || deflateParams(&m_stream, level, strategy) != Z_OK) {
                return false;
            }
            if (dictionaryLength && deflateSetDictionary(&m_stream, dictionary, uInt(dictionaryLength)) != Z_OK)
                return false;
            static constexpr uint8_t kType[4] = { 'I', 'D', 'A', 'T' };
            // Deflate's header: 32 KB window, default compression, no dictionary.
            static constexpr uint8_t kStreamHeader[2] = { 0x78, 0x9C };
            size_t prefix = sizeof(kType) + (first ? sizeof(kStreamHeader) : 0);
            // The bound does not count the flush marker; a little slack covers it, and the last band's
            // closing checksum.
            size_t capacity = prefix + deflateBound(&m_stream, uLong(length)) + 64;
            band.chunk.reset(new uint8_t[capacity]);
            std::memcpy(band.chunk.get(), kType, sizeof(kType));
            if (first)
                std::memcpy(band.chunk.get() + sizeof(kType), kStreamHeader, sizeof(kStreamHeader));
            m_stream.next_in = const_cast<uint8_t*>(data);
            m_stream.avail_in = uInt(length);
            m_stream.next_out = band.chunk.get() + prefix;
            m_stream.avail_out = uInt(capacity - prefix - 4);
            int status = deflate(&m_stream, last ? Z_FINISH : Z_SYNC_FLUSH);
            bool done
                = last ? status == Z_STREAM_END : (status == Z_OK && m_stream.avail_in == 0 && m_stream.avail_out > 0);
            band.chunkLength = prefix + m_stream.total_out;
            band.chunkCrc = crc32(0, band.chunk.get(), uInt(band.chunkLength));
            return done;
        }

        const Layout& m_layout;
        std::vector<uint8_t> m_above;
        std::vector<uint8_t> m_current;
        // The band's filtered rows after the end of the rows before it.
        std::vector<uint8_t> m_filtered;
        z_stream m_stream {};
        bool m_deflating { false };
    };

} // namespace

base::Expected<std::vector<uint8_t>> encodePng(const Image& source)
{
    Ref<Image> image = source.redrawnUpright();
    auto held = image->heldSurface();
    cairo_surface_t* surface = held.get();
    Layout layout;
    layout.width = image->pixelWidth();
    int height = image->pixelHeight();
    if (layout.width <= 0 || height <= 0)
        return base::makeError(base::ErrorCode::Encode, "PNG: the image is empty");
    layout.withAlpha = image->hasAlpha();
    layout.bytesPerPixel = layout.withAlpha ? 4 : 3;
    layout.rowBytes = size_t(layout.width) * size_t(layout.bytesPerPixel);
    layout.pixels = cairo_image_surface_get_data(surface);
    layout.stride = size_t(cairo_image_surface_get_stride(surface));
    layout.dictionaryRows = int((kDictionaryBytes + layout.rowBytes) / (layout.rowBytes + 1));

    int rowsPerBand = int(std::max<size_t>(1, kMinimumBandBytes / (layout.rowBytes + 1)));
    std::vector<Band> bands((height + rowsPerBand - 1) / rowsPerBand);
    for (size_t i = 0; i < bands.size(); ++i) {
        bands[i].firstRow = int(i) * rowsPerBand;
        bands[i].endRow = std::min(height, bands[i].firstRow + rowsPerBand);
    }
    layout.bandCount = bands.size();

    // A band's dictionary is the filtered end of the band before: a run of bands on one thread passes it on,
    // the first band of a run filters those rows again.
    detail::parallelFor(int(bands.size()), double(rowsPerBand) * double(layout.rowBytes), [&](int begin, int end) {
        BandEncoder encoder(layout);
        for (int index = begin; index < end; ++index)
            encoder.encode(bands[size_t(index)], size_t(index), index > begin);
    });

    uLong adler = adler32(0, nullptr, 0);
    size_t streamBytes = 0;
    for (const Band& band : bands) {
        if (band.failed)
            return base::makeError(base::ErrorCode::Encode, "PNG: compression failed");
        adler = adler32_combine(adler, band.adler, z_off_t(band.rawBytes));
        streamBytes += band.chunkLength + 8;
    }
    Band& last = bands.back();
    for (int shift = 24; shift >= 0; shift -= 8)
        last.chunk[last.chunkLength++] = uint8_t(adler >> shift);
    last.chunkCrc = crc32(last.chunkCrc, last.chunk.get() + last.chunkLength - 4, 4);

    std::vector<uint8_t> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    png.reserve(png.size() + 25 + streamBytes + 4 + 12);
    std::vector<uint8_t> header;
    appendBigEndian(header, uint32_t(layout.width));
    appendBigEndian(header, uint32_t(height));
    // 8 bits per channel, RGB(A), deflate, adaptive filtering, not interlaced.
    header.insert(header.end(), { 8, uint8_t(layout.withAlpha ? 6 : 2), 0, 0, 0 });
    appendChunk(png, "IHDR", header.data(), header.size());
    for (Band& band : bands) {
        appendBigEndian(png, uint32_t(band.chunkLength - 4));
        png.insert(png.end(), band.chunk.get(), band.chunk.get() + band.chunkLength);
        appendBigEndian(png, uint32_t(band.chunkCrc));
        band.chunk.reset();
    }
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

base::Expected<Ref<Image>> decodedAsPng(const Image& source)
{
    Ref<Image> upright = source.redrawnUpright();
    bool withAlpha = upright->hasAlpha();
    int width = upright->pixelWidth(), height = upright->pixelHeight();
    auto held = upright->heldSurface();
    cairo_surface_t* from = held.get();
    // Opaque pixels come back from a PNG as they went in (an export of an opaque canvas): the same pixels, no
    // copy.
    if (upright->opaqueAllOver())
        return upright->scale() == 1 ? upright : upright->withScaleAndOrientation(1, ImageOrientation::Up);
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
