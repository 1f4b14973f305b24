/*
 * Checks the PNG encoder and its row filters against a second, plain reading of the format written
 * out here, so that an error shared by the encoder and the library's decoder still shows. The
 * filter tests undo filtered rows with `unfilter` and compare the chosen filter with sums taken
 * byte by byte. The encoder test sends pictures made in memory through `encodePng`, takes the file
 * apart with `decodeIndependently`, compares its bytes with the image's own, and then repeats the
 * comparison through `decodeImage`.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/detail/PngRowFilter.h"

using namespace gfx;
using detail::PngFilter;

namespace {

using Bytes = std::vector<uint8_t>;

// The filters as the format defines them, one byte at a time: `left` and `upperLeft` are zero at the edge.
int prediction(PngFilter filter, int left, int up, int upperLeft)
{
    switch (filter) {
    case PngFilter::None:
        return 0;
    case PngFilter::Sub:
        return left;
    case PngFilter::Up:
        return up;
    case PngFilter::Average:
        return (left + up) / 2;
    case PngFilter::Paeth:
        break;
    }
    int estimate = left + up - upperLeft;
    int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
        toUpperLeft = std::abs(estimate - upperLeft);
    // Ties go to left, then up, then upper left, an order the format fixes; another order would
    // restore some rows wrongly. Left 10, up 20 and upper left 15 estimate 15, so the distances
    // are 5, 5 and 0 and the result is 15.
    if (toLeft <= toUp && toLeft <= toUpperLeft)
        return left;
    return toUp <= toUpperLeft ? up : upperLeft;
}

// Undoes a filtered row in place, given the unfiltered row above.
void unfilter(PngFilter filter, uint8_t* row, const uint8_t* above, size_t length, size_t bytesPerPixel)
{
    for (size_t i = 0; i < length; ++i) {
        // Runs forward because `left` has to be a byte already restored. With 4 bytes a pixel,
        // byte 5 takes byte 1, the same channel one pixel back.
        int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
        int upperLeft = i >= bytesPerPixel ? above[i - bytesPerPixel] : 0;
        // The sum wraps modulo 256, as the filter's subtraction did: a stored 250 with prediction
        // 10 restores 4.
        row[i] = uint8_t(row[i] + prediction(filter, left, above[i], upperLeft));
    }
}

// Needs four readable bytes. The shifted ones are widened first, since a byte of 128 or more,
// promoted to int, would overflow when shifted by 24. The bytes 0, 0, 1, 44 give 300.
uint32_t readBigEndian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

struct Decoded {
    int width { 0 };
    int height { 0 };
    int channels { 0 };
    Bytes pixels;
};

// Reads an 8-bit RGB or RGBA file without libpng: every chunk's checksum is checked, the IDAT data is
// inflated as one zlib stream (which checks its own checksum) that must end exactly at the data's end, and
// the rows are unfiltered. Failures are reported through gtest and give nullopt.
std::optional<Decoded> decodeIndependently(const Bytes& png)
{
    const Bytes signature = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
        ADD_FAILURE() << "no signature";
        return std::nullopt;
    }
    Decoded decoded;
    Bytes stream;
    bool ended = false;
    // A chunk is a length, a type, the data and a checksum: 12 bytes besides the data. The step
    // depends on the length read in the body.
    for (size_t offset = 8; offset < png.size();) {
        if (offset + 12 > png.size()) {
            ADD_FAILURE() << "chunk cut at " << offset;
            return std::nullopt;
        }
        uint32_t length = readBigEndian(&png[offset]);
        std::string type(png.begin() + std::ptrdiff_t(offset + 4), png.begin() + std::ptrdiff_t(offset + 8));
        // Must come before the checksum test, which reads the data and the four bytes after it.
        if (offset + 12 + length > png.size()) {
            ADD_FAILURE() << type << " runs past the end";
            return std::nullopt;
        }
        const uint8_t* data = &png[offset + 8];
        // The checksum covers the type and the data but not the length, so it starts four bytes
        // into the chunk.
        if (crc32(0, &png[offset + 4], length + 4) != readBigEndian(data + length)) {
            ADD_FAILURE() << type << " checksum";
            return std::nullopt;
        }
        if (type == "IHDR") {
            decoded.width = int(readBigEndian(data));
            decoded.height = int(readBigEndian(data + 4));
            EXPECT_EQ(data[8], 8) << "bit depth";
            EXPECT_TRUE(data[9] == 2 || data[9] == 6) << "colour type " << int(data[9]);
            decoded.channels = data[9] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // Chunk borders mean nothing to zlib: the stream may be cut anywhere, so the pieces
            // are joined before inflating.
            stream.insert(stream.end(), data, data + length);
        } else if (type == "IEND") {
            ended = offset + 12 == png.size();
        }
        offset += 12 + length;
    }
    if (!ended || !decoded.width || !decoded.height) {
        ADD_FAILURE() << "no header or no end";
        return std::nullopt;
    }
    size_t rowBytes = size_t(decoded.width) * size_t(decoded.channels);
    // One filter byte precedes each row: 17 x 9 RGBA pixels need 9 x (68 + 1) = 621 bytes.
    Bytes filtered(size_t(decoded.height) * (rowBytes + 1));
    z_stream inflater {};
    inflateInit(&inflater);
    inflater.next_in = stream.data();
    inflater.avail_in = uInt(stream.size());
    inflater.next_out = filtered.data();
    inflater.avail_out = uInt(filtered.size());
    int status = inflate(&inflater, Z_FINISH);
    // The three conditions cover different failures. The status says the stream ended and its
    // checksum matched, no input left says nothing follows the stream, and no room left says it
    // held as many bytes as the rows need.
    bool whole = status == Z_STREAM_END && inflater.avail_in == 0 && inflater.avail_out == 0;
    inflateEnd(&inflater);
    if (!whole) {
        ADD_FAILURE() << "image data: zlib status " << status << ", " << inflater.avail_in << " bytes left over, "
                      << inflater.avail_out << " bytes missing";
        return std::nullopt;
    }
    Bytes above(rowBytes, 0);
    for (int y = 0; y < decoded.height; ++y) {
        uint8_t* row = &filtered[size_t(y) * (rowBytes + 1)];
        // Checked before the cast below, which relies on the enumerators having the format's
        // numbers 0 to 4.
        if (row[0] > 4) {
            ADD_FAILURE() << "row " << y << " has filter " << int(row[0]);
            return std::nullopt;
        }
        unfilter(PngFilter(row[0]), row + 1, above.data(), rowBytes, size_t(decoded.channels));
        decoded.pixels.insert(decoded.pixels.end(), row + 1, row + 1 + rowBytes);
        above.assign(row + 1, row + 1 + rowBytes);
    }
    return decoded;
}

// Straight RGBA (or RGB when opaque) bytes, as the file should hold them.
Bytes expectedBytes(const Image& image)
{
    Bytes rgba = image.toRGBA(AlphaFormat::Straight);
    if (image.hasAlpha())
        return rgba;
    Bytes rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), { rgba[i], rgba[i + 1], rgba[i + 2] });
    return rgb;
}

enum class Content {
    Flat, // a few flat areas and hard edges, as drawings and text have
    Noise, // every byte different, as grainy photographs are
    FlatThenNoise, // both kinds of band in one stream
};

// Premultiplied pixels: translucent ones where `withAlpha`, alpha 0 and 255 among them.
Ref<Image> picture(int width, int height, bool withAlpha, Content content)
{
    // ARGB32 pixels are 32-bit words in the machine's byte order with alpha on top, so they are
    // written as words, not bytes.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::mt19937 random(uint32_t(width * 7919 + height));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        bool noisy = content == Content::Noise || (content == Content::FlatThenNoise && y >= height / 2);
        for (int x = 0; x < width; ++x) {
            unsigned a = 255, r, g, b;
            if (noisy) {
                if (withAlpha)
                    a = random() % 256;
                // A premultiplied colour cannot exceed its alpha, hence the modulus: alpha 99
                // allows 0 to 99.
                r = a ? random() % (a + 1) : 0;
                g = a ? random() % (a + 1) : 0;
                b = a ? random() % (a + 1) : 0;
            } else {
                // Three columns by two rows of areas, numbered 0 to 5. In a 17 x 9 picture, x = 6
                // and y = 5 give 18 / 17 + 3 * (10 / 9) = 4.
                int area = (x * 3 / std::max(width, 1)) + 3 * (y * 2 / std::max(height, 1));
                // Area 0 is clear, and areas 1 to 5 get alpha 99, 138, 177, 216 and 255. Red is
                // then none, half or the whole of alpha, so it stays premultiplied.
                if (withAlpha)
                    a = area == 0 ? 0 : 60 + 39 * unsigned(area);
                r = a * unsigned(area % 3) / 2;
                g = a * unsigned(area % 2);
                b = a / 3;
            }
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    // cairo has to be told that the pixels were written directly, or it may go on using what it
    // had cached.
    cairo_surface_mark_dirty(surface);
    return Image::adoptSurface(surface, 1, ImageOrientation::Up, withAlpha);
}

// Filters a row with `applyPngFilter` and undoes it with `unfilter`, which handles the left edge
// by index instead of reading zeros before the row. The returned count must match the zero bytes
// in the output.
TEST(PngRowFilterTest, FiltersUndoToTheRowAndCountTheirZeros)
{
    std::mt19937 random(3);
    // Lengths around the sixteen bytes done at once, and rows where the flat start gives zeros.
    for (int bytesPerPixel : { 3, 4 }) {
        for (size_t length : { size_t(1), size_t(3), size_t(15), size_t(16), size_t(17), size_t(31), size_t(33),
                 size_t(64), size_t(100), size_t(257) }) {
            // Neighbours at the left edge are read and must be zero.
            Bytes row(4 + length, 0), above(4 + length, 0);
            // The first half is 9 in both rows and the rest is random: length 17 has 8 flat bytes
            // and 9 random ones. Up turns the flat ones into zeros, while None leaves them at 9.
            for (size_t i = 4; i < row.size(); ++i) {
                bool flat = i < 4 + length / 2;
                row[i] = flat ? 9 : uint8_t(random());
                above[i] = flat ? 9 : uint8_t(random());
            }
            for (int filter = 0; filter <= 4; ++filter) {
                SCOPED_TRACE("filter " + std::to_string(filter) + ", length " + std::to_string(length) + ", "
                    + std::to_string(bytesPerPixel) + " bytes a pixel");
                Bytes out(length);
                size_t zeros = detail::applyPngFilter(
                    PngFilter(filter), row.data() + 4, above.data() + 4, length, bytesPerPixel, out.data());
                EXPECT_EQ(zeros, size_t(std::count(out.begin(), out.end(), 0)));
                unfilter(PngFilter(filter), out.data(), above.data() + 4, length, size_t(bytesPerPixel));
                EXPECT_EQ(out, Bytes(row.begin() + 4, row.end()));
            }
        }
    }
}

// Checks the choice twice: against a slow reference, and against the filter each case is built
// for, so that a case which stops exercising its filter is noticed too.
TEST(PngRowFilterTest, ChoosesTheFilterWithTheSmallestMagnitudes)
{
    // Rows (and the rows above) in which each filter in turn wins.
    struct Case {
        const char* name;
        std::function<void(size_t length, uint8_t* row, uint8_t* above)> fill;
        PngFilter expected;
    };
    auto noise = [](size_t length, uint8_t* bytes) {
        std::mt19937 random { uint32_t(length) };
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(random());
    };
    const Case cases[] = {
        { "zeros: a tie goes to the first", [](size_t, uint8_t*, uint8_t*) {}, PngFilter::None },
        { "the row above again",
            [&](size_t length, uint8_t* row, uint8_t* above) {
                noise(length, above);
                std::copy(above, above + length, row);
            },
            PngFilter::Up },
        { "one colour along the row",
            [&](size_t length, uint8_t* row, uint8_t* above) {
                noise(length, above);
                // The pixel 200, 201, 202, 203 repeats, so Sub leaves zeros after the first pixel,
                // whose bytes count 56, 55, 54 and 53.
                for (size_t i = 0; i < length; ++i)
                    row[i] = uint8_t(200 + i % 4);
            },
            PngFilter::Sub },
        { "halfway between left and above",
            [&](size_t length, uint8_t* row, uint8_t* above) {
                noise(length, above);
                // Rounds down as `prediction` does, so Average leaves nothing but zeros.
                for (size_t i = 0; i < length; ++i)
                    row[i] = uint8_t(((i >= 4 ? row[i - 4] : 0) + above[i]) / 2);
            },
            PngFilter::Average },
        { "the row above, then one colour",
            [&](size_t length, uint8_t* row, uint8_t* above) {
                noise(length, above);
                // In the copied half, left equals upper left, so the Paeth estimate is exactly the
                // byte above. Up loses its match in the second half, and Sub has none in the
                // first. Both lengths keep `i - 4` inside the row here.
                for (size_t i = 0; i < length; ++i)
                    row[i] = i < length / 2 ? above[i] : row[i - 4];
            },
            PngFilter::Paeth },
    };
    for (const Case& c : cases) {
        for (size_t length : { size_t(40), size_t(203) }) {
            SCOPED_TRACE(std::string(c.name) + ", length " + std::to_string(length));
            // Neighbours at the left edge are read and must be zero.
            Bytes row(4 + length, 0), above(4 + length, 0);
            c.fill(length, row.data() + 4, above.data() + 4);
            // The reference: sums of magnitudes of the format's own filters.
            unsigned sums[5] = {};
            for (int filter = 0; filter <= 4; ++filter) {
                for (size_t i = 4; i < row.size(); ++i) {
                    auto value = uint8_t(row[i] - prediction(PngFilter(filter), row[i - 4], above[i], above[i - 4]));
                    // A difference counts by its distance from zero as a signed byte: 250 stands
                    // for -6 and adds 6.
                    sums[filter] += value < 128 ? value : 256 - value;
                }
            }
            PngFilter chosen = detail::choosePngFilter(row.data() + 4, above.data() + 4, length, 4);
            // `min_element` gives the first of equal sums, so on a tie the filter with the lower
            // number is expected.
            EXPECT_EQ(chosen, PngFilter(std::min_element(sums, sums + 5) - sums))
                << "sums " << sums[0] << " " << sums[1] << " " << sums[2] << " " << sums[3] << " " << sums[4];
            EXPECT_EQ(chosen, c.expected);
        }
    }
}

TEST(PngEncoderTest, EveryFileDecodesToTheSamePixels)
{
    // The sizes sit around band borders. Taking 256 KB as 262144 bytes, 1001 opaque pixels make
    // rows of 3004 bytes with the filter byte, 87 to a band, so 260 rows need three bands. 12000
    // RGBA pixels make rows of 48001 bytes, so 12 rows split into bands of 5, 5 and 2.
    struct Case {
        const char* name;
        int width;
        int height;
        bool withAlpha;
        Content content;
    };
    // Bands hold about 256 KB of filtered rows: 1000 RGBA pixels a row make bands of 65 rows.
    const Case cases[] = {
        { "one pixel", 1, 1, false, Content::Noise },
        { "one translucent pixel", 1, 1, true, Content::Noise },
        { "one column", 1, 37, true, Content::Flat },
        { "one row", 41, 1, false, Content::Noise },
        { "odd width", 17, 9, true, Content::Noise },
        { "odd width, opaque", 33, 7, false, Content::Flat },
        { "one band exactly", 1000, 65, true, Content::Noise },
        { "one row past a band", 1000, 66, true, Content::Flat },
        { "three bands and a bit", 1000, 201, true, Content::FlatThenNoise },
        { "three opaque bands", 1001, 260, false, Content::FlatThenNoise },
        // 64 bands, more than the pool takes at once on up to 15 threads: runs of bands on one thread pass
        // their rows on.
        { "many bands", 1024, 85 * 64, false, Content::FlatThenNoise },
        // Five rows a band, each longer than the dictionary, which is then the end of one row.
        { "rows longer than the dictionary", 12000, 12, true, Content::FlatThenNoise },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> image = picture(c.width, c.height, c.withAlpha, c.content);
        auto encoded = encodePng(*image);
        ASSERT_TRUE(encoded.hasValue()) << encoded.error().toString();

        auto independent = decodeIndependently(encoded.value());
        ASSERT_TRUE(independent.has_value());
        EXPECT_EQ(independent->width, c.width);
        EXPECT_EQ(independent->height, c.height);
        EXPECT_EQ(independent->channels, c.withAlpha ? 4 : 3);
        EXPECT_TRUE(independent->pixels == expectedBytes(*image));

        // The library's decoder must accept the file too. Its pixels are compared with what
        // `decodedAsPng` gives for the image, not with the source pixels.
        auto decoded = decodeImage(encoded.value());
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().toString();
        EXPECT_EQ(decoded.value()->hasAlpha(), c.withAlpha);
        EXPECT_TRUE(decoded.value()->toRGBA(AlphaFormat::Premultiplied)
            == decodedAsPng(*image).value()->toRGBA(AlphaFormat::Premultiplied));
    }
}

} // namespace
