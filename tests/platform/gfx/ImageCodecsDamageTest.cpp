// Damaged and crafted JPEG, PNG and WebP data, each made here from a small image: what a hostile file can do to
// the decoders is fail, and fail without claiming the memory it declares.
#include "platform/gfx/ImageCodecs.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include "platform/gfx/Image.h"
#include "tests/platform/gfx/JpegTestSupport.h"
#include "tests/platform/gfx/WebpTestSupport.h"
#include "tests/support/HostileFiles.h"

using namespace gfx;

namespace {

using Bytes = std::vector<uint8_t>;
using gfx::testing::encodeAnimatedWebp;
using gfx::testing::webpLosslessHeader;

// A grey JPEG with some detail, so every scan carries data.
Bytes encodeGreyJpeg(int width, int height, bool progressive)
{
    return gfx::testing::libjpegEncoded(width, height, JCS_GRAYSCALE, 1, 90, progressive, [&](int y, auto& row) {
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = JSAMPLE((x * 7 + y * 13 + (x * y) % 17) & 255);
    });
}

struct Range {
    size_t begin;
    size_t end;
};

// Each scan: its SOS marker segment and the entropy-coded data up to the next marker.
std::vector<Range> scansOf(const Bytes& jpeg)
{
    std::vector<Range> scans;
    size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        uint8_t marker = jpeg[at + 1];
        if (marker == 0xD9)
            break;
        size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        size_t next = at + 2 + length;
        if (marker == 0xDA) {
            // Stuffed 0xFF00 and restart markers belong to the data.
            while (next + 1 < jpeg.size()
                && !(jpeg[next] == 0xFF && jpeg[next + 1] != 0x00 && (jpeg[next + 1] < 0xD0 || jpeg[next + 1] > 0xD7)))
                ++next;
            scans.push_back({ at, next });
        }
        at = next;
    }
    return scans;
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes result;
    for (const Bytes& part : parts)
        result.insert(result.end(), part.begin(), part.end());
    return result;
}

Bytes slice(const Bytes& bytes, size_t begin, size_t end)
{
    return Bytes(bytes.begin() + std::ptrdiff_t(begin), bytes.begin() + std::ptrdiff_t(end));
}

const Bytes kEndMarker = { 0xFF, 0xD9 };

// The file cut `intoData` bytes into scan `scan`'s data and closed with an end marker, as a broken upload is.
Bytes cutInsideScan(const Bytes& jpeg, size_t scan, size_t intoData)
{
    Range range = scansOf(jpeg).at(scan);
    size_t headerEnd = range.begin + 2 + (size_t(jpeg[range.begin + 2]) << 8 | jpeg[range.begin + 3]);
    return concat({ slice(jpeg, 0, headerEnd + intoData), kEndMarker });
}

Bytes withSize(Bytes jpeg, int width, int height)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            break;
        }
    }
    return jpeg;
}

TEST(ImageCodecsDamageTest, JpegScanDamageIsADecodeError)
{
    Bytes baseline = encodeGreyJpeg(64, 64, false);
    Bytes progressive = encodeGreyJpeg(64, 64, true);
    std::vector<Range> baselineScans = scansOf(baseline);
    std::vector<Range> progressiveScans = scansOf(progressive);
    ASSERT_EQ(baselineScans.size(), 1u);
    ASSERT_GE(progressiveScans.size(), 2u);
    Range scan = baselineScans[0];
    size_t dataBegin = scan.begin + 2 + (size_t(baseline[scan.begin + 2]) << 8 | baseline[scan.begin + 3]);
    size_t middle = (dataBegin + scan.end) / 2;

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        { "baseline cut inside the scan, then an end marker", cutInsideScan(baseline, 0, (scan.end - dataBegin) / 3) },
        { "baseline scan of no data, then an end marker", cutInsideScan(baseline, 0, 0) },
        { "progressive cut inside the second scan, then an end marker", cutInsideScan(progressive, 1, 4) },
        { "baseline with a marker inside the scan data",
            concat({ slice(baseline, 0, middle), { 0xFF, 0xD3 }, slice(baseline, middle, baseline.size()) }) },
        { "garbage before the scan",
            concat({ slice(baseline, 0, scan.begin), { 0x12, 0x34, 0x56 },
                slice(baseline, scan.begin, baseline.size()) }) },
        { "garbage before a later scan",
            concat({ slice(progressive, 0, progressiveScans[1].begin), { 0x12, 0x34, 0x56 },
                slice(progressive, progressiveScans[1].begin, progressive.size()) }) },
        { "cut inside the scan without an end marker", slice(baseline, 0, middle) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.bytes);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, base::ErrorCode::Decode) << image.error().toString();
        EXPECT_TRUE(image.error().message.starts_with("JPEG: ")) << image.error().message;
    }
}

TEST(ImageCodecsDamageTest, SoundJpegsStillDecode)
{
    Bytes baseline = encodeGreyJpeg(64, 64, false);
    Bytes progressive = encodeGreyJpeg(64, 64, true);
    // Some cameras pad the file before its end marker; every row has arrived by then.
    Bytes padded = concat({ slice(baseline, 0, baseline.size() - 2), { 0x00, 0x00, 0x00 }, kEndMarker });
    for (const Bytes* bytes : { &baseline, &progressive, &padded }) {
        auto image = decodeImage(*bytes);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(image.value()->pixelSize(), IntSize(64, 64));
    }
}

TEST(ImageCodecsDamageTest, JpegWorkIsBoundedByTheFile)
{
    Bytes small = encodeGreyJpeg(16, 16, false);
    Bytes progressive = encodeGreyJpeg(16, 16, true);
    std::vector<Range> scans = scansOf(progressive);
    ASSERT_FALSE(scans.empty());
    // The first (DC) scan over and over: every copy decodes, but each is one more pass over the image.
    auto repeatedScans = [&](int copies, int width, int height) {
        Bytes result = slice(progressive, 0, scans[0].end);
        Bytes scan = slice(progressive, scans[0].begin, scans[0].end);
        for (int i = 0; i < copies; ++i)
            result.insert(result.end(), scan.begin(), scan.end());
        result.insert(result.end(), progressive.begin() + std::ptrdiff_t(scans[0].end), progressive.end());
        return withSize(result, width, height);
    };

    struct Case {
        const char* name;
        Bytes bytes;
        base::ErrorCode code;
        const char* message;
    };
    const Case cases[] = {
        { "a few hundred bytes declaring 10000x10000", withSize(small, 10000, 10000), base::ErrorCode::TooLarge,
            "bytes of data" },
        { "a few hundred bytes declaring 4100x4100", withSize(small, 4100, 4100), base::ErrorCode::TooLarge,
            "bytes of data" },
        { "thousands of scans", repeatedScans(2000, 16, 16), base::ErrorCode::Decode, "scans" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.bytes);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, c.code) << image.error().toString();
        EXPECT_NE(image.error().message.find(c.message), std::string::npos) << image.error().message;
    }
    // A file with scans to spare within the cap decodes.
    auto few = decodeImage(repeatedScans(20, 16, 16));
    EXPECT_TRUE(few.hasValue()) << few.error().toString();
}

TEST(ImageCodecsDamageTest, FlatPngsDeclaringMorePixelsThanTheyPayForAreRefused)
{
    struct Case {
        const char* name;
        std::string png;
    };
    const Case cases[] = {
        { "97 KB declaring 10000x10000", testing_support::flatBlackPng(10000, 10000) },
        { "declaring 4100x4100", testing_support::flatBlackPng(4100, 4100) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(std::span(reinterpret_cast<const uint8_t*>(c.png.data()), c.png.size()));
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, base::ErrorCode::TooLarge) << image.error().toString();
        EXPECT_NE(image.error().message.find("bytes of data"), std::string::npos) << image.error().message;
        EXPECT_TRUE(image.error().message.starts_with("PNG: ")) << image.error().message;
    }
    // Within the free size any PNG decodes, however flat.
    std::string free = testing_support::flatBlackPng(2000, 1000);
    auto image = decodeImage(std::span(reinterpret_cast<const uint8_t*>(free.data()), free.size()));
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    EXPECT_EQ(image.value()->pixelSize(), IntSize(2000, 1000));
}

// Two flat 8x8 frames, red then blue, as a lossless animation.
Bytes encodeSmallAnimatedWebp()
{
    std::vector<Ref<Image>> frames;
    for (uint8_t red : { 255, 0 }) {
        Bytes rgba;
        for (int i = 0; i < 64; ++i)
            rgba.insert(rgba.end(), { red, 0, uint8_t(255 - red), 255 });
        frames.push_back(Image::fromRGBA(rgba.data(), { 8, 8 }, 32, AlphaFormat::Straight).value());
    }
    return encodeAnimatedWebp(frames);
}

void putLittleEndian(Bytes& bytes, size_t at, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// The animation with its declared canvas changed and, optionally, an unknown chunk of padding after the frames
// (readers skip such chunks), so a file can be as large as a canvas of that size needs.
Bytes withCanvas(Bytes webp, uint32_t width, uint32_t height, size_t padding = 0)
{
    // RIFF header (12 bytes), then the VP8X chunk: tag, size, flags (4 bytes), width - 1 and height - 1 (24 bits).
    EXPECT_EQ(std::memcmp(webp.data() + 12, "VP8X", 4), 0);
    putLittleEndian(webp, 24, width - 1, 3);
    putLittleEndian(webp, 27, height - 1, 3);
    if (padding) {
        Bytes chunk = { 'P', 'A', 'D', ' ', 0, 0, 0, 0 };
        putLittleEndian(chunk, 4, uint32_t(padding), 4);
        chunk.resize(chunk.size() + padding, 0);
        webp.insert(webp.end(), chunk.begin(), chunk.end());
        putLittleEndian(webp, 4, uint32_t(webp.size() - 8), 4);
    }
    return webp;
}

TEST(ImageCodecsDamageTest, WebpCanvasBombsAreRefusedBeforeAllocation)
{
    Bytes animation = encodeSmallAnimatedWebp();
    ASSERT_TRUE(decodeImage(animation).hasValue());

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    const Case cases[] = {
        { "small animation declaring 14000 square", withCanvas(animation, 14000, 14000), "bytes of data" },
        { "small animation declaring 5000 square", withCanvas(animation, 5000, 5000), "bytes of data" },
        { "animation canvas larger than any screen", withCanvas(animation, 8200, 8200, 80 * 1024), "animation canvas" },
        { "still declaring 5000 square", webpLosslessHeader(5000, 5000), "bytes of data" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.bytes);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, base::ErrorCode::TooLarge) << image.error().toString();
        EXPECT_NE(image.error().message.find(c.message), std::string::npos) << image.error().message;
        EXPECT_TRUE(image.error().message.starts_with("WebP: ")) << image.error().message;
    }
    // Within the free size, a declared canvas larger than the frames is still shown, frames at its corner.
    auto roomy = decodeImage(withCanvas(animation, 300, 200));
    ASSERT_TRUE(roomy.hasValue()) << roomy.error().toString();
    EXPECT_EQ(roomy.value()->pixelSize(), IntSize(300, 200));
}

TEST(ImageCodecsDamageTest, HeadersAreJudgedAsTheDecodersJudgeTheWholeFile)
{
    Bytes jpeg = encodeGreyJpeg(64, 64, false);
    std::string flat = testing_support::flatBlackPng(10000, 10000);
    Bytes flatPng(flat.begin(), flat.end());
    Bytes animation = encodeSmallAnimatedWebp();
    Bytes bigGif = { 'G', 'I', 'F', '8', '9', 'a', 0x08, 0x20, 0x08, 0x20 };
    bigGif.resize(200 * 1024, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        // How many first bytes the check sees.
        size_t head;
        std::optional<base::ErrorCode> refusal;
    };
    const Case cases[] = {
        { "sound JPEG", jpeg, 1024, std::nullopt },
        { "sound JPEG, frame header at the end of the head", jpeg, 200, std::nullopt },
        { "sound animated WebP", animation, 64, std::nullopt },
        { "JPEG declaring 10000x10000", withSize(jpeg, 10000, 10000), 1024, base::ErrorCode::TooLarge },
        { "flat PNG declaring 10000x10000", flatPng, 64, base::ErrorCode::TooLarge },
        { "WebP animation declaring 14000 square", withCanvas(animation, 14000, 14000), 64, base::ErrorCode::TooLarge },
        { "WebP still declaring 5000 square", webpLosslessHeader(5000, 5000), 64, base::ErrorCode::TooLarge },
        { "GIF canvas larger than any screen", bigGif, 64, base::ErrorCode::TooLarge },
        { "JPEG whose frame header lies past the head", jpeg, 40, base::ErrorCode::Decode },
        { "JPEG of zeros after its start", concat({ slice(jpeg, 0, 3), Bytes(4096, 0) }), 4096,
            base::ErrorCode::Decode },
        { "no known format", Bytes(4096, 0), 4096, base::ErrorCode::Unsupported },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto head = std::span<const uint8_t>(c.bytes).first(std::min(c.head, c.bytes.size()));
        auto checked = checkImageHeader(head, c.bytes.size());
        auto decoded = decodeImage(c.bytes);
        if (!c.refusal) {
            EXPECT_TRUE(checked.hasValue()) << checked.error().toString();
            EXPECT_TRUE(decoded.hasValue()) << decoded.error().toString();
            continue;
        }
        ASSERT_FALSE(checked.hasValue());
        EXPECT_EQ(checked.error().code, *c.refusal) << checked.error().toString();
        // Whatever the header alone refuses for its size, the decoder refuses too.
        if (*c.refusal != base::ErrorCode::Decode) {
            ASSERT_FALSE(decoded.hasValue());
            EXPECT_EQ(decoded.error().code, *c.refusal) << decoded.error().toString();
        }
    }
    // Files larger than any image within the limits are refused by their size alone.
    auto huge = checkImageHeader(std::span<const uint8_t>(jpeg), std::uintmax_t(2) << 30);
    ASSERT_FALSE(huge.hasValue());
    EXPECT_EQ(huge.error().code, base::ErrorCode::TooLarge);
}

// A caller that knows the largest picture it needs names it, and a file declaring more is refused from its
// header before a pixel is made: the same 0.8 MB PNG of 14142x14142 that passes the general limits (it pays for
// its pixels) would take most of a minute and 800 MB to decode.
TEST(ImageCodecsDamageTest, CallersRefusePicturesLargerThanTheyNeed)
{
    Bytes jpeg = encodeGreyJpeg(64, 64, false);
    std::string huge = testing_support::flatBlackPng(14142, 14142, 600000);
    std::string flat = testing_support::flatBlackPng(3000, 2000);
    Bytes animation = encodeSmallAnimatedWebp();
    struct Case {
        const char* name;
        Bytes bytes;
        std::int64_t maximumPixels;
        bool decodes;
    };
    const Case cases[] = {
        { "14142 square PNG for a 4096 square", Bytes(huge.begin(), huge.end()), 4096 * 4096, false },
        { "3000x2000 PNG for a 2000 square", Bytes(flat.begin(), flat.end()), 2000 * 2000, false },
        { "3000x2000 PNG for its own size", Bytes(flat.begin(), flat.end()), 3000 * 2000, true },
        { "64 square JPEG for one pixel less", jpeg, 64 * 64 - 1, false },
        { "64 square JPEG for its own size", jpeg, 64 * 64, true },
        { "8 square WebP animation for 63 pixels", animation, 63, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto head = std::span<const uint8_t>(c.bytes).first(std::min<size_t>(1024, c.bytes.size()));
        auto checked = checkImageHeader(head, c.bytes.size(), c.maximumPixels);
        auto decoded = decodeImage(c.bytes, 1, c.maximumPixels);
        EXPECT_EQ(checked.hasValue(), c.decodes) << (checked.hasValue() ? "" : checked.error().toString());
        ASSERT_EQ(decoded.hasValue(), c.decodes) << (decoded.hasValue() ? "" : decoded.error().toString());
        if (!c.decodes) {
            EXPECT_EQ(decoded.error().code, base::ErrorCode::TooLarge);
            EXPECT_NE(decoded.error().message.find("this picture may have"), std::string::npos)
                << decoded.error().message;
        }
    }
    // Drawn for a cell: the longer side brought down to the cell's, never up.
    auto fitted
        = decodeImageFitting(std::span(reinterpret_cast<const uint8_t*>(flat.data()), flat.size()), 300, 3000 * 2000);
    ASSERT_TRUE(fitted.hasValue()) << fitted.error().toString();
    EXPECT_EQ(fitted.value()->pixelSize(), IntSize(300, 200));
    EXPECT_EQ(decodeImageFitting(jpeg, 300).value()->pixelSize(), IntSize(64, 64));
}

} // namespace
