/*
 * Checks image encoding and decoding with GoogleTest, both by round trips through PNG, JPEG, WebP
 * and GIF and by decoding files built by hand. The helpers produce input in two ways: they draw or
 * fill pictures whose pixels are known, and they assemble PNG chunks and EXIF blocks byte by byte,
 * so that a test controls header fields an encoder would not write. A test then decodes those
 * bytes and compares size, alpha, orientation, scale and pixels with the source picture, or checks
 * the error code when the data is damaged. Pixels are compared premultiplied, with a tolerance of
 * zero where the format must lose nothing. The tests share no state and can run in any order.
 */
#include "platform/gfx/ImageCodecs.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifWriter.h"
#include "tests/platform/gfx/GfxTestSupport.h"
#include "tests/platform/gfx/JpegTestSupport.h"
#include "tests/platform/gfx/WebpTestSupport.h"
#include "tests/support/TempHome.h"

using namespace gfx;
using gfx::testing::encodeAnimatedWebp;
using gfx::testing::pixelNear;
using gfx::testing::webpLosslessHeader;

namespace {

using Bytes = std::vector<uint8_t>;

// A w x h image whose pixels vary in colour and alpha.
Ref<Image> patternImage(int width, int height, bool opaque)
{
    Bytes rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha wraps at 256, so neighbouring pixels differ strongly: x = 3, y = 2 gives 111 +
            // 22 = 133, while (0, 0) is fully transparent. The colour casts wrap as well, x * 16
            // starting again at 0 when x reaches 16, so large pictures repeat their colours.
            uint8_t alpha = opaque ? 255 : uint8_t((x * 37 + y * 11) % 256);
            rgba.insert(rgba.end(), { uint8_t(x * 16), uint8_t(y * 16), uint8_t((x + y) * 8), alpha });
        }
    }
    // The bytes are straight colour, not premultiplied, so a channel may be larger than its alpha.
    auto image = Image::fromRGBA(rgba.data(), { width, height }, size_t(width) * 4, AlphaFormat::Straight);
    if (opaque)
        return image.value()->withScaleAndOrientation(1, ImageOrientation::Up);
    return image.value();
}

// The bitmap has scale 1, so the points of the fill are pixels and it covers the whole picture.
// Opaque::Yes matters: tests use these pictures where they expect a decoded result without alpha.
Ref<Image> opaqueImage(int width, int height, Color color)
{
    auto bitmap = BitmapContext::create({ double(width), double(height) }, 1, Opaque::Yes).valueOrFixme();
    bitmap->context().setFillColor(color);
    bitmap->context().fillRect({ 0, 0, double(width), double(height) });
    return bitmap->makeImage();
}

// Takes the highest byte first, with shifts of 24, 16, 8 and 0: 640 (0x280) is appended as 00 00
// 02 80.
void appendBigEndian(Bytes& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

// Appends length, type, data and checksum. Only the first four characters of the type are read, so
// it must have at least four.
void appendChunk(Bytes& png, const char* type, const Bytes& data)
{
    // The length counts the data alone, whereas the checksum below covers the type and the data.
    // That is why the two are joined in one buffer first.
    appendBigEndian(png, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    appendBigEndian(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A PNG assembled chunk by chunk; `rows` are the filtered scanlines (filter byte first).
Bytes makePng(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colorType, const Bytes& rows,
    const std::vector<std::pair<const char*, Bytes>>& extraChunks = {})
{
    // Nothing checks that the rows fit the declared width and height. Tests rely on that to
    // declare huge or zero sizes with a single byte of image data.
    Bytes png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    Bytes header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // The three zeros select deflate compression, the standard filter method and no interlacing.
    header.insert(header.end(), { bitDepth, colorType, 0, 0, 0 });
    appendChunk(png, "IHDR", header);
    // Extra chunks are written in the given order and before IDAT, because a decoder needs PLTE
    // and tRNS before the image data, and PLTE before tRNS.
    for (const auto& [type, data] : extraChunks)
        appendChunk(png, type, data);
    // The buffer starts at zlib's upper bound for this input; compress then stores the real length
    // in the same variable, and the resize drops the unused tail, which would otherwise become
    // part of IDAT.
    uLongf compressedSize = compressBound(uLong(rows.size()));
    Bytes compressed(compressedSize);
    compress(compressed.data(), &compressedSize, rows.data(), uLong(rows.size()));
    compressed.resize(compressedSize);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

// An 8x8 JPEG of one colour given in the encoder's own colour space (grey or CMYK, say).
Bytes encodeJpegInColorSpace(J_COLOR_SPACE space, const Bytes& pixel)
{
    // The number of bytes in the pixel is passed as the number of components, so it must suit the
    // colour space: one for grey, four for CMYK. The callback repeats the pixel eight times to
    // fill a row.
    return gfx::testing::libjpegEncoded(8, 8, space, int(pixel.size()), 95, false, [&](int, auto& row) {
        for (size_t x = 0; x < 8; ++x)
            std::copy(pixel.begin(), pixel.end(), row.begin() + std::ptrdiff_t(x * pixel.size()));
    });
}

// Puts an EXIF block holding only an orientation right after the JPEG's start marker.
Bytes withExifOrientation(const Bytes& jpeg, int orientation, bool bigEndian)
{
    // The TIFF part is built on its own because its offsets count from its first byte, not from
    // the start of the JPEG.
    Bytes tiff;
    auto put16 = [&](unsigned v) {
        if (bigEndian)
            tiff.insert(tiff.end(), { uint8_t(v >> 8), uint8_t(v) });
        else
            tiff.insert(tiff.end(), { uint8_t(v), uint8_t(v >> 8) });
    };
    // Splits the value into halves and lets put16 order the bytes within them: 8 becomes 00 00 00
    // 08 in big-endian and 08 00 00 00 in little-endian.
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    // The byte order mark, MM for big-endian and II for little-endian, tells the reader how to
    // take all the numbers that follow.
    tiff.insert(tiff.end(),
        bigEndian ? std::initializer_list<uint8_t> { 'M', 'M' } : std::initializer_list<uint8_t> { 'I', 'I' });
    put16(42);
    // The offset of the first directory: 8 places it directly behind this header of 2 + 2 + 4
    // bytes.
    put32(8);
    // The number of directory entries. It must match the entries written below, each of 12 bytes:
    // tag, type, count and value.
    put16(2);
    // An unrelated tag first (image width), then the orientation.
    put16(0x0100);
    put16(3);
    put32(1);
    // A 16-bit value sits in the first two bytes of the four-byte value field in either byte
    // order, so the zero after it is padding.
    put16(640);
    put16(0);
    // The orientation tag. Entries have to be in ascending tag order, so it follows 0x0100.
    put16(0x0112);
    put16(3);
    put32(1);
    put16(unsigned(orientation));
    put16(0);
    // A next-directory offset of zero ends the chain.
    put32(0);
    Bytes segment = { 'E', 'x', 'i', 'f', 0, 0 };
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // A JPEG segment length includes its own two bytes but not the marker. Here the TIFF part is 8
    // + 2 + 24 + 4 = 38 bytes, the Exif prefix 6, and so the length is 46.
    size_t length = segment.size() + 2;
    Bytes result(jpeg.begin(), jpeg.begin() + 2);
    result.insert(result.end(), { 0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length) });
    result.insert(result.end(), segment.begin(), segment.end());
    result.insert(result.end(), jpeg.begin() + 2, jpeg.end());
    return result;
}

Bytes encodeWebpLossless(const Image& image)
{
    // libwebp takes straight colour, so the premultiplied form must not be handed over here.
    Bytes rgba = image.toRGBA(AlphaFormat::Straight);
    uint8_t* output = nullptr;
    size_t size
        = WebPEncodeLosslessRGBA(rgba.data(), image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4, &output);
    Bytes result(output, output + size);
    // libwebp allocated the output, so it goes back through WebPFree, and only after the bytes
    // have been copied into the result.
    WebPFree(output);
    return result;
}

Bytes encodeWebpLossy(const Image& image)
{
    Bytes rgba = image.toRGBA(AlphaFormat::Straight);
    uint8_t* output = nullptr;
    // The 90 is a quality on libwebp's scale of 0 to 100.
    size_t size
        = WebPEncodeRGBA(rgba.data(), image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4, 90, &output);
    Bytes result(output, output + size);
    WebPFree(output);
    return result;
}

void expectSamePixels(const Image& actual, const Image& expected, int tolerance)
{
    // Sizes are compared first so that the loops never read beyond the expected picture. A failed
    // ASSERT leaves only this helper, at the first differing pixel; the calling test carries on.
    ASSERT_EQ(actual.pixelSize(), expected.pixelSize());
    for (int y = 0; y < actual.pixelHeight(); ++y) {
        for (int x = 0; x < actual.pixelWidth(); ++x)
            ASSERT_TRUE(pixelNear(actual.pixelAt(x, y), expected.pixelAt(x, y), tolerance)) << x << "," << y;
    }
}

} // namespace

TEST(ImageCodecsTest, FormatsAreSniffedFromTheBytes)
{
    struct Case {
        const char* name;
        Bytes bytes;
        ImageFormat format;
    };
    // A RIFF file is WebP only if WEBP follows at offset 8, and the four size bytes between are
    // not looked at. Half a PNG signature is not enough to count as PNG.
    const Case cases[] = {
        { "png", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0 }, ImageFormat::Png },
        { "jpeg", { 0xFF, 0xD8, 0xFF, 0xE0 }, ImageFormat::Jpeg },
        { "gif87a", { 'G', 'I', 'F', '8', '7', 'a' }, ImageFormat::Gif },
        { "gif89a", { 'G', 'I', 'F', '8', '9', 'a' }, ImageFormat::Gif },
        { "webp", { 'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P' }, ImageFormat::Webp },
        { "other riff", { 'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E' }, ImageFormat::Unknown },
        { "short png signature", { 0x89, 'P', 'N', 'G' }, ImageFormat::Unknown },
        { "empty", {}, ImageFormat::Unknown },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniffImageFormat(c.bytes), c.format);
    }
}

TEST(ImageCodecsTest, PngRoundTripKeepsEveryPixel)
{
    Ref<Image> translucent = patternImage(16, 12, false);
    auto encoded = encodePng(*translucent);
    ASSERT_TRUE(encoded.hasValue()) << encoded.error().toString();
    // The scale is given by the caller and does not come from the file; the check below expects it
    // back unchanged.
    auto decoded = decodeImage(encoded.value(), 2);
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().toString();
    EXPECT_TRUE(decoded.value()->hasAlpha());
    EXPECT_EQ(decoded.value()->scale(), 2);
    // PNG stores straight colour, so this also proves that going from premultiplied to straight
    // and back gives the same values.
    expectSamePixels(*decoded.value(), *translucent, 0);

    // Large images are compressed in several bands joined into one stream.
    Ref<Image> large = patternImage(700, 400, false);
    Ref<Image> largeBack = decodeImage(encodePng(*large).valueOrFixme()).valueOrFixme();
    expectSamePixels(*largeBack, *large, 0);

    // Images without alpha are written as RGB and read back as opaque.
    Ref<Image> opaque = opaqueImage(5, 3, Color(0.2, 0.4, 0.6));
    Bytes rgb = encodePng(*opaque).valueOrFixme();
    // The colour type is at offset 25: 8 bytes of signature, 4 of length, 4 of type, 4 of width, 4
    // of height and 1 of bit depth come before it.
    EXPECT_EQ(rgb[25], 2) << "colour type RGB";
    Ref<Image> back = decodeImage(rgb).valueOrFixme();
    EXPECT_FALSE(back->hasAlpha());
    expectSamePixels(*back, *opaque, 0);
}

TEST(ImageCodecsTest, PngEncodesTheImageAsShown)
{
    // The pixels stay 4x2 while the picture is shown as 2x4. Encoding has to turn the pixels
    // themselves, so the decoded picture is upright and matches the redrawn one.
    Ref<Image> turned = patternImage(4, 2, false)->withScaleAndOrientation(1, ImageOrientation::Right);
    Ref<Image> decoded = decodeImage(encodePng(*turned).valueOrFixme()).valueOrFixme();
    EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
    expectSamePixels(*decoded, *turned->redrawnUpright(), 0);
}

TEST(ImageCodecsTest, PngColourTypesAreExpanded)
{
    struct Case {
        const char* name;
        Bytes png;
        Pixel first;
        Pixel second;
        bool hasAlpha;
    };
    // Rows start with filter byte 0, and expected pixels are premultiplied: white with alpha 0x80
    // becomes 128 in all channels. In the one-bit row, 0x40 is binary 01000000, so black and then
    // white. The palette row reads entry 1, blue, which has no tRNS value and stays opaque, then
    // entry 0, red with alpha 128.
    const Case cases[] = {
        { "grey", makePng(2, 1, 8, 0, { 0, 0x40, 0xFF }), { 0x40, 0x40, 0x40, 255 }, { 255, 255, 255, 255 }, false },
        { "grey with alpha", makePng(2, 1, 8, 4, { 0, 0xFF, 0x80, 0x00, 0xFF }), { 128, 128, 128, 128 },
            { 0, 0, 0, 255 }, true },
        { "one-bit grey", makePng(2, 1, 1, 0, { 0, 0x40 }), { 0, 0, 0, 255 }, { 255, 255, 255, 255 }, false },
        { "palette with transparency",
            makePng(2, 1, 8, 3, { 0, 1, 0 }, { { "PLTE", { 255, 0, 0, 0, 0, 255 } }, { "tRNS", { 128 } } }),
            { 0, 0, 255, 255 }, { 128, 0, 0, 128 }, true },
        { "sixteen-bit RGBA", makePng(1, 1, 16, 6, { 0, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF }), { 255, 0, 0, 255 }, {},
            true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.png);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_TRUE(pixelNear(image.value()->pixelAt(0, 0), c.first));
        // The sixteen-bit case is one pixel wide; it expects a value-initialised Pixel for this
        // coordinate beyond its right edge.
        EXPECT_TRUE(pixelNear(image.value()->pixelAt(1, 0), c.second));
        EXPECT_EQ(image.value()->hasAlpha(), c.hasAlpha);
    }
}

TEST(ImageCodecsTest, JpegRoundTripIsClose)
{
    Ref<Image> flat = opaqueImage(16, 16, Color(0.8, 0.4, 0.2));
    auto encoded = encodeJpeg(*flat, 0.9);
    ASSERT_TRUE(encoded.hasValue()) << encoded.error().toString();
    EXPECT_EQ(sniffImageFormat(encoded.value()), ImageFormat::Jpeg);
    Ref<Image> decoded = decodeImage(encoded.value()).valueOrFixme();
    EXPECT_FALSE(decoded->hasAlpha());
    EXPECT_EQ(decoded->orientation(), ImageOrientation::Up);
    // JPEG is lossy even for a flat colour, so a few steps of difference per channel are allowed.
    expectSamePixels(*decoded, *flat, 3);

    // Transparency has no place in a JPEG: transparent pixels come out black.
    auto clear = Image::createTransparent({ 8, 8 }).valueOrFixme();
    Ref<Image> black = decodeImage(encodeJpeg(*clear, 0.8).valueOrFixme()).valueOrFixme();
    EXPECT_TRUE(pixelNear(black->pixelAt(4, 4), { 0, 0, 0, 255 }, 2));
}

TEST(ImageCodecsTest, JpegQualityTradesSizeForFidelity)
{
    // A varied picture is needed here, since a flat one leaves quality little detail to trade for
    // size.
    Ref<Image> busy = patternImage(64, 64, true);
    size_t low = encodeJpeg(*busy, 0.2).valueOrFixme().size();
    size_t high = encodeJpeg(*busy, 0.95).valueOrFixme().size();
    EXPECT_LT(low, high);
    EXPECT_TRUE(encodeJpeg(*busy, -1).hasValue()) << "out-of-range qualities are clamped";
}

TEST(ImageCodecsTest, JpegExifOrientationBecomesTheImageOrientation)
{
    // The sides differ, 6 and 4, so that swapped dimensions would show up in the size checks.
    Bytes jpeg = encodeJpeg(*opaqueImage(6, 4, Color(0, 0, 1)), 0.9).valueOrFixme();
    struct Case {
        int exif;
        ImageOrientation orientation;
    };
    // Values 1 to 8 are the orientations EXIF defines. The 9 and the 0 lie outside that range and
    // must fall back to upright rather than fail the decode.
    const Case cases[] = {
        { 1, ImageOrientation::Up },
        { 2, ImageOrientation::UpMirrored },
        { 3, ImageOrientation::Down },
        { 4, ImageOrientation::DownMirrored },
        { 5, ImageOrientation::LeftMirrored },
        { 6, ImageOrientation::Right },
        { 7, ImageOrientation::RightMirrored },
        { 8, ImageOrientation::Left },
        { 9, ImageOrientation::Up },
        { 0, ImageOrientation::Up },
    };
    for (bool bigEndian : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.exif) + (bigEndian ? " big-endian" : " little-endian"));
            auto image = decodeImage(withExifOrientation(jpeg, c.exif, bigEndian));
            ASSERT_TRUE(image.hasValue()) << image.error().toString();
            EXPECT_EQ(image.value()->orientation(), c.orientation);
            // The stored pixels are not turned by decoding, so the pixel size is 6x4 for all
            // orientations; only size(), checked after the loops, swaps the sides.
            EXPECT_EQ(image.value()->pixelSize(), (IntSize { 6, 4 }));
        }
    }
    Ref<Image> right = decodeImage(withExifOrientation(jpeg, 6, false)).valueOrFixme();
    EXPECT_EQ(right->size(), Size(4, 6));
}

TEST(ImageCodecsTest, DamagedExifIsIgnored)
{
    Bytes jpeg = encodeJpeg(*opaqueImage(6, 4, Color(0, 0, 1)), 0.9).valueOrFixme();
    Bytes exif = withExifOrientation(jpeg, 6, false);
    // The IFD entry count sits right after the TIFF header: claim far more entries than the block holds.
    size_t countOffset = 2 + 4 + 6 + 8;
    // The little-endian count changes from 2 to 0x7FFF, or 32767, though the block has room for
    // two entries. The reader must stop at the end of the block yet still use the orientation it
    // met before that.
    exif[countOffset] = 0xFF;
    exif[countOffset + 1] = 0x7F;
    auto image = decodeImage(exif);
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    EXPECT_EQ(image.value()->orientation(), ImageOrientation::Right) << "the tag comes before the block ends";
    Bytes badOffset = withExifOrientation(jpeg, 6, false);
    // Point the first IFD past the end of the block.
    badOffset[2 + 4 + 6 + 4] = 0xF0;
    // The directory offset is now 0xF0, or 240, in a TIFF part of 38 bytes. No orientation can be
    // read, but the picture itself must still decode.
    EXPECT_EQ(decodeImage(badOffset).value()->orientation(), ImageOrientation::Up);
}

TEST(ImageCodecsTest, GreyAndCmykJpegsAreConvertedToRGB)
{
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        Bytes pixel;
        Pixel expected;
    };
    const Case cases[] = {
        { "grey", JCS_GRAYSCALE, { 100 }, { 100, 100, 100, 255 } },
        // Adobe CMYK stores inverted values: 0 in the first channel is full cyan ink, 255 elsewhere is no
        // magenta, yellow or black ink.
        { "cmyk", JCS_CMYK, { 0, 255, 255, 255 }, { 0, 255, 255, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(encodeJpegInColorSpace(c.space, c.pixel));
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        // The tolerance covers JPEG loss. For CMYK, the zero in the first channel takes away all
        // red and leaves green and blue full.
        EXPECT_TRUE(pixelNear(image.value()->pixelAt(4, 4), c.expected, 3));
        EXPECT_FALSE(image.value()->hasAlpha());
    }
}

TEST(ImageCodecsTest, WebpStillsAndAnimations)
{
    Ref<Image> translucent = patternImage(10, 6, false);
    auto lossless = decodeImage(encodeWebpLossless(*translucent));
    ASSERT_TRUE(lossless.hasValue()) << lossless.error().toString();
    EXPECT_TRUE(lossless.value()->hasAlpha());
    // One step of tolerance allows for rounding between premultiplied and straight colour.
    expectSamePixels(*lossless.value(), *translucent, 1);

    Ref<Image> flat = opaqueImage(16, 16, Color(0.2, 0.6, 0.4));
    auto lossy = decodeImage(encodeWebpLossy(*flat));
    ASSERT_TRUE(lossy.hasValue()) << lossy.error().toString();
    // The encoder was given RGBA, but with alpha 255 throughout, and the decoded picture must
    // still count as opaque.
    EXPECT_FALSE(lossy.value()->hasAlpha());
    expectSamePixels(*lossy.value(), *flat, 4);

    // The two frames have different colours, so a red result can only come from the first.
    Bytes animation = encodeAnimatedWebp({ opaqueImage(8, 8, Color(1, 0, 0)), opaqueImage(8, 8, Color(0, 0, 1)) });
    auto first = decodeImage(animation);
    ASSERT_TRUE(first.hasValue()) << first.error().toString();
    EXPECT_TRUE(pixelNear(first.value()->pixelAt(4, 4), { 255, 0, 0, 255 }, 2));
}

// What the bundle keeps as lossless WebP decodes to the pixels it was made from: opaque ones exactly, as the
// PNG they replace did, and as shown when the image is turned.
TEST(ImageCodecsTest, LosslessWebpKeepsThePixels)
{
    struct Case {
        const char* name;
        Ref<Image> image;
        bool hasAlpha;
        int tolerance;
    };
    const Case cases[] = {
        { "opaque pattern", patternImage(33, 21, true), false, 0 },
        { "opaque fill", opaqueImage(5, 3, Color(0.2, 0.4, 0.6)), false, 0 },
        { "translucent pattern", patternImage(16, 12, false), true, 1 },
        { "turned", patternImage(4, 2, true)->withScaleAndOrientation(1, ImageOrientation::Right), false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = encodeLosslessWebp(*c.image);
        ASSERT_TRUE(encoded.hasValue()) << encoded.error().toString();
        EXPECT_EQ(sniffImageFormat(encoded.value()), ImageFormat::Webp);
        auto decoded = decodeImage(encoded.value());
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().toString();
        EXPECT_EQ(decoded.value()->hasAlpha(), c.hasAlpha);
        EXPECT_EQ(decoded.value()->orientation(), ImageOrientation::Up);
        // The file holds the picture as shown, so the comparison needs the upright version; the
        // turned 4x2 case is compared as 2x4.
        Ref<Image> expected = c.image->redrawnUpright();
        expectSamePixels(*decoded.value(), *expected, c.tolerance);
        // Coverage itself is never rounded.
        for (int y = 0; y < expected->pixelHeight(); ++y) {
            for (int x = 0; x < expected->pixelWidth(); ++x)
                ASSERT_EQ(decoded.value()->pixelAt(x, y).a, expected->pixelAt(x, y).a) << x << "," << y;
        }
    }
}

// Lossy WebP keeps coverage exactly and colours near, decodes opaque pictures as opaque and turned ones upright.
TEST(ImageCodecsTest, LossyWebpKeepsCoverageAndNearColours)
{
    // One colour under coverage that falls from left to right.
    Bytes ramp;
    // Alpha runs from 255 at x = 0 down to 255 - 31 * 8 = 7 at x = 31. It never reaches zero, so
    // the colour counts in all columns.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x)
            ramp.insert(ramp.end(), { 40, 120, 200, uint8_t(255 - x * 8) });
    }
    // Red above blue, turned a quarter: upright it is red on the right.
    auto halves = BitmapContext::create({ 16, 16 }, 1, Opaque::Yes).valueOrFixme();
    halves->context().setFillColor(Color(1, 0, 0));
    halves->context().fillRect({ 0, 0, 16, 8 });
    halves->context().setFillColor(Color(0, 0, 1));
    halves->context().fillRect({ 0, 8, 16, 8 });
    struct Case {
        const char* name;
        Ref<Image> image;
        bool hasAlpha;
    };
    const Case cases[] = {
        { "opaque fill", opaqueImage(24, 24, Color(0.2, 0.4, 0.6)), false },
        { "translucent ramp", Image::fromRGBA(ramp.data(), { 32, 16 }, 32 * 4, AlphaFormat::Straight).valueOrFixme(),
            true },
        { "turned", halves->makeImage()->withScaleAndOrientation(1, ImageOrientation::Right), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto encoded = encodeLossyWebp(*c.image, 0.9);
        ASSERT_TRUE(encoded.hasValue()) << encoded.error().toString();
        EXPECT_EQ(sniffImageFormat(encoded.value()), ImageFormat::Webp);
        auto decoded = decodeImage(encoded.value());
        ASSERT_TRUE(decoded.hasValue()) << decoded.error().toString();
        EXPECT_EQ(decoded.value()->hasAlpha(), c.hasAlpha);
        Ref<Image> expected = c.image->redrawnUpright();
        ASSERT_EQ(decoded.value()->pixelSize(), expected->pixelSize());
        // Alpha is checked exactly at every pixel, before the looser colour check that leaves some
        // columns out.
        for (int y = 0; y < expected->pixelHeight(); ++y) {
            for (int x = 0; x < expected->pixelWidth(); ++x) {
                auto want = expected->pixelAt(x, y);
                auto got = decoded.value()->pixelAt(x, y);
                ASSERT_EQ(got.a, want.a) << x << "," << y;
                // Away from the one edge, where lossy colours may bleed.
                if (c.name != std::string("turned") || std::abs(x - 8) > 2) {
                    // For the turned case, columns 6 to 10 around the edge at x = 8 skip this
                    // colour check.
                    ASSERT_TRUE(pixelNear(got, want, 6)) << x << "," << y;
                }
            }
        }
    }
}

TEST(ImageCodecsTest, GifGivesItsFirstFrame)
{
    // As with the animated WebP, red before blue shows which frame was decoded.
    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(opaqueImage(8, 8, Color(1, 0, 0)), 0.1).hasValue());
    ASSERT_TRUE(writer.addFrame(opaqueImage(8, 8, Color(0, 0, 1)), 0.1).hasValue());
    Bytes gif = writer.encode().valueOrFixme();
    auto first = decodeImage(gif, 2);
    ASSERT_TRUE(first.hasValue()) << first.error().toString();
    EXPECT_EQ(first.value()->scale(), 2);
    EXPECT_TRUE(pixelNear(first.value()->pixelAt(4, 4), { 255, 0, 0, 255 }, 2));
}

TEST(ImageCodecsTest, BrokenDataIsRefusedWithoutCrashing)
{
    Bytes png = encodePng(*patternImage(32, 32, false)).valueOrFixme();
    Bytes jpeg = encodeJpeg(*patternImage(32, 32, true), 0.8).valueOrFixme();
    Bytes webp = encodeWebpLossless(*patternImage(32, 32, false));
    // The length must not exceed the size of the data, since it is used directly as an iterator
    // offset.
    auto cut = [](const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + length); };
    auto corruptPngData = [&] {
        // The signature takes 8 bytes, IHDR 25 and the length and type of IDAT 8, so with IDAT
        // next its data starts at offset 41. XOR with a non-zero value changes every byte it
        // touches.
        Bytes damaged = png;
        // Inside the first IDAT chunk's data: breaks the CRC and the compressed stream.
        for (size_t i = 45; i < 60; ++i)
            damaged[i] ^= 0x5A;
        return damaged;
    };
    auto jpegWithSize = [&](int width, int height) {
        Bytes patched = jpeg;
        // Finds the first baseline frame header, FF C0. Two length bytes and one precision byte
        // follow the marker, so the height is at i + 5 and the width at i + 7, high byte first.
        // Only the declared size changes; the compressed data is still that of the 32x32 picture.
        for (size_t i = 2; i + 9 < patched.size(); ++i) {
            if (patched[i] == 0xFF && patched[i + 1] == 0xC0) {
                patched[i + 5] = uint8_t(height >> 8);
                patched[i + 6] = uint8_t(height);
                patched[i + 7] = uint8_t(width >> 8);
                patched[i + 8] = uint8_t(width);
                break;
            }
        }
        return patched;
    };
    // Ends after the width field, in the middle of the screen descriptor.
    Bytes gif = { 'G', 'I', 'F', '8', '9', 'a', 10, 0 };

    struct Case {
        const char* name;
        Bytes bytes;
        base::ErrorCode code;
    };
    // Data whose signature is not recognised is Unsupported; once the signature matches, damage is
    // a Decode error. The TooLarge cases carry little or unsuitable image data, so the size has to
    // be refused from the header, before the pixels are decoded.
    const Case cases[] = {
        { "empty", {}, base::ErrorCode::Unsupported },
        { "text", { 'h', 'e', 'l', 'l', 'o' }, base::ErrorCode::Unsupported },
        { "png signature only", cut(png, 8), base::ErrorCode::Decode },
        { "png cut inside the header", cut(png, 20), base::ErrorCode::Decode },
        { "png cut in the middle", cut(png, png.size() / 2), base::ErrorCode::Decode },
        { "png with damaged image data", corruptPngData(), base::ErrorCode::Decode },
        { "png of zero width", makePng(0, 10, 8, 6, { 0 }), base::ErrorCode::Decode },
        { "png wider than the limit", makePng(30000, 1, 8, 6, { 0 }), base::ErrorCode::TooLarge },
        { "png of too many pixels", makePng(19000, 19000, 8, 6, { 0 }), base::ErrorCode::TooLarge },
        { "jpeg start only", cut(jpeg, 3), base::ErrorCode::Decode },
        { "jpeg cut inside the header", cut(jpeg, 100), base::ErrorCode::Decode },
        { "jpeg cut in the middle", cut(jpeg, jpeg.size() / 2), base::ErrorCode::Decode },
        { "jpeg of zero height", jpegWithSize(32, 0), base::ErrorCode::Decode },
        { "jpeg larger than the limit", jpegWithSize(30000, 30000), base::ErrorCode::TooLarge },
        { "webp header only", cut(webp, 12), base::ErrorCode::Decode },
        { "webp cut in the middle", cut(webp, webp.size() / 2), base::ErrorCode::Decode },
        { "webp of too many pixels", webpLosslessHeader(16384, 16384), base::ErrorCode::TooLarge },
        { "webp with junk data", webpLosslessHeader(64, 64), base::ErrorCode::Decode },
        { "gif header only", gif, base::ErrorCode::Decode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.bytes);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, c.code) << image.error().toString();
        EXPECT_FALSE(image.error().message.empty());
    }
}

TEST(ImageCodecsTest, FilesTakeTheirScaleFromTheName)
{
    testing_support::TempHome home;
    Bytes png = encodePng(*patternImage(4, 4, false)).valueOrFixme();
    struct Case {
        const char* name;
        double scale;
    };
    // The scale comes from the digit between @ and x, whatever the extension; without a digit it
    // stays 1. The .bin case also shows that the format is taken from the bytes.
    const Case cases[] = {
        { "icon.png", 1 },
        { "icon@2x.png", 2 },
        { "icon@3x.bin", 3 },
        { "ratio@x.png", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path path = home.path() / c.name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        auto image = decodeImageFile(path);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(image.value()->scale(), c.scale);
        // The size in points is pixels divided by scale: 4 pixels at @2x make 2 points.
        EXPECT_EQ(image.value()->size(), Size(4 / c.scale, 4 / c.scale));
    }
    auto missing = decodeImageFile(home.path() / "missing.png");
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, base::ErrorCode::NotFound);
    std::ofstream(home.path() / "broken.png") << "not an image";
    // A failed decode must name the file in its error text, as the bytes alone could not tell a
    // reader which file was bad.
    auto broken = decodeImageFile(home.path() / "broken.png");
    ASSERT_FALSE(broken.hasValue());
    EXPECT_NE(broken.error().toString().find("broken.png"), std::string::npos);
}
