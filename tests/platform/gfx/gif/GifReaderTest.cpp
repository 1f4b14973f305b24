/*
 * Checks that a GIF reader composes frames as the format asks and refuses input it cannot draw. A
 * test describes a GIF as plain structs, encodeTestGif turns it into bytes through giflib, some
 * tests then patch those bytes at fixed offsets, and the reader's frames are compared pixel by
 * pixel. Since a frame is drawn over what earlier ones left, the order in which frames are asked
 * for, and whether their images are still held, is itself under test. Two counters on the reader,
 * of canvases made and frames decoded, show how much work was done, and count from the moment they
 * are watched.
 */
#include "platform/gfx/gif/GifReader.h"

#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"

using namespace gfx;

namespace {

// Builds small GIFs with giflib so each test states exactly what the file holds.
struct TestFrame {
    // May reach past the canvas or lie wholly outside it; the clipping test relies on that.
    IntRect rect;
    std::vector<uint8_t> indices; // rect.width * rect.height, top row first
    GifDisposal disposal { GifDisposal::DoNotDispose };
    // In hundredths of a second, the unit GIF stores.
    int delay { 10 };
    int transparent { NO_TRANSPARENT_COLOR };
    // When false, no graphics control extension is written, so disposal, delay and transparent are
    // ignored for this frame.
    bool controlExtension { true };
    // Changes the order in which rows are written, not that of `indices`, which stays top row
    // first.
    bool interlaced { false };
    // Empty means the frame uses the global table. Otherwise the count must be a power of two, as
    // GifMakeMapObject returns null for other sizes.
    std::vector<GifColorType> localColors;
};

// Black, red, green, blue.
const GifColorType kDefaultColors[] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } };

struct TestGif {
    IntSize canvas { 4, 4 };
    std::vector<GifColorType> globalColors { std::begin(kDefaultColors), std::end(kDefaultColors) };
    // Empty leaves the looping extension out of the file, which is not the same as a stored count
    // of 0.
    std::optional<int> loopCount;
    std::vector<TestFrame> frames;
};

// The output callback for giflib. UserData is the vector given to EGifOpen, and the full length is
// returned because giflib takes a smaller count as a failed write.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Writes the parts in the order GIF requires: screen descriptor with the global table, looping
// extension, then for each frame its control extension, image descriptor and rows. The indices
// must hold at least width x height values, since rows are cut from them without a bounds check.
std::vector<uint8_t> encodeTestGif(const TestGif& spec)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &error);
    // Must come before the screen descriptor, as giflib writes the version signature along with
    // it.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = spec.globalColors.empty()
        ? nullptr
        : GifMakeMapObject(static_cast<int>(spec.globalColors.size()), spec.globalColors.data());
    EXPECT_EQ(EGifPutScreenDesc(gif, spec.canvas.width, spec.canvas.height, 8, 0, global), GIF_OK);
    // giflib keeps its own copy of the table, so this one can go at once.
    if (global)
        GifFreeMapObject(global);
    if (spec.loopCount) {
        // A sub-block of id 1 followed by the count, low byte first: 3 loops are stored as 1, 3,
        // 0.
        const GifByteType loop[]
            = { 1, static_cast<GifByteType>(*spec.loopCount & 0xFF), static_cast<GifByteType>(*spec.loopCount >> 8) };
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const TestFrame& frame : spec.frames) {
        // The control extension applies to the image that follows it, so it has to be written
        // before the image descriptor.
        if (frame.controlExtension) {
            GraphicsControlBlock control { static_cast<int>(frame.disposal), false, frame.delay, frame.transparent };
            GifByteType extension[4];
            size_t length = EGifGCBToExtension(&control, extension);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
        }
        ColorMapObject* local = frame.localColors.empty()
            ? nullptr
            : GifMakeMapObject(static_cast<int>(frame.localColors.size()), frame.localColors.data());
        EXPECT_EQ(EGifPutImageDesc(
                      gif, frame.rect.x, frame.rect.y, frame.rect.width, frame.rect.height, frame.interlaced, local),
            GIF_OK);
        if (local)
            GifFreeMapObject(local);
        std::vector<int> rows;
        if (frame.interlaced) {
            // The four interlace passes. giflib writes lines in the order it gets them, so the
            // caller does the reordering: 11 rows go out as 0, 8, then 4, then 2, 6, 10, then 1,
            // 3, 5, 7, 9.
            for (auto [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } }) {
                for (int row = start; row < frame.rect.height; row += step)
                    rows.push_back(row);
            }
        } else {
            for (int row = 0; row < frame.rect.height; ++row)
                rows.push_back(row);
        }
        for (int row : rows) {
            // A copy of the row, since EGifPutLine takes a mutable pointer and may mask the pixels
            // in place.
            std::vector<GifPixelType> line(
                frame.indices.begin() + row * frame.rect.width, frame.indices.begin() + (row + 1) * frame.rect.width);
            EXPECT_EQ(EGifPutLine(gif, line.data(), frame.rect.width), GIF_OK);
        }
    }
    // Closing writes the trailer byte and frees the giflib object; until then `bytes` is not a
    // complete file.
    EGifCloseFile(gif, &error);
    return bytes;
}

// giflib will not write a frame without any colour table, so take the global one out afterwards.
std::vector<uint8_t> withoutGlobalColors(std::vector<uint8_t> bytes, size_t colorCount)
{
    // Byte 10 is the packed field of the screen descriptor. The mask drops the top bit, which
    // announces a global table, and the low three bits, which give its size.
    bytes[10] &= 0x78;
    // The table starts after the 6-byte signature and the 7-byte screen descriptor. With 4
    // colours, 12 bytes go. colorCount must match the table in the file, or the frames behind it
    // would be damaged.
    bytes.erase(bytes.begin() + 13, bytes.begin() + 13 + 3 * colorCount);
    return bytes;
}

TestFrame solidFrame(IntRect rect, uint8_t index)
{
    TestFrame frame;
    frame.rect = rect;
    frame.indices.assign(static_cast<size_t>(rect.width) * rect.height, index);
    return frame;
}

constexpr Pixel kClear { 0, 0, 0, 0 };
constexpr Pixel kBlack { 0, 0, 0, 255 };
constexpr Pixel kRed { 255, 0, 0, 255 };
constexpr Pixel kGreen { 0, 255, 0, 255 };
constexpr Pixel kBlue { 0, 0, 255, 255 };

// Reports a failure and returns null, so callers assert the result before using it.
Ref<GifReader> open(const std::vector<uint8_t>& bytes)
{
    auto reader = GifReader::create(bytes);
    EXPECT_TRUE(reader.hasValue()) << (reader.hasValue() ? "" : reader.error().toString());
    return reader.hasValue() ? reader.value() : nullptr;
}

// If the frame cannot be drawn, the colour returned matches none the tests expect, so the caller's
// comparison fails too instead of passing by chance.
Pixel pixelOfFrame(GifReader& reader, size_t index, int x, int y)
{
    auto frame = reader.frameAt(index);
    EXPECT_TRUE(frame.hasValue()) << (frame.hasValue() ? "" : frame.error().toString());
    return frame.hasValue() ? frame.value()->pixelAt(x, y) : Pixel { 1, 2, 3, 4 };
}

} // namespace

TEST(GifReaderTest, DisposalDecidesWhatTheNextFrameDrawsOver)
{
    // Red canvas, then a blue 2x2 patch at (1, 1) with the disposal under test, then a green pixel at (0, 0).
    struct Case {
        const char* name;
        GifDisposal disposal;
        Pixel patchAfterwards;
    };
    const Case cases[] = {
        { "unspecified keeps the patch", GifDisposal::Unspecified, kBlue },
        { "do not dispose keeps the patch", GifDisposal::DoNotDispose, kBlue },
        { "background clears the patch to transparent", GifDisposal::RestoreToBackground, kClear },
        { "previous brings back the red beneath", GifDisposal::RestoreToPrevious, kRed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGif gif;
        gif.frames.push_back(solidFrame({ 0, 0, 4, 4 }, 1));
        TestFrame patch = solidFrame({ 1, 1, 2, 2 }, 3);
        patch.disposal = c.disposal;
        gif.frames.push_back(patch);
        // The last frame covers one pixel outside the patch, so what it shows at the patch is the
        // result of the disposal alone.
        gif.frames.push_back(solidFrame({ 0, 0, 1, 1 }, 2));
        auto reader = open(encodeTestGif(gif));
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->frameCount(), 3u);

        EXPECT_EQ(pixelOfFrame(*reader, 1, 1, 1), kBlue) << "the frame itself always shows its patch";
        EXPECT_EQ(pixelOfFrame(*reader, 1, 0, 0), kRed);
        // (1, 1) and (2, 2) are opposite corners of the 2x2 patch, so a disposal that handled just
        // part of the rectangle would show.
        EXPECT_EQ(pixelOfFrame(*reader, 2, 1, 1), c.patchAfterwards);
        EXPECT_EQ(pixelOfFrame(*reader, 2, 2, 2), c.patchAfterwards);
        EXPECT_EQ(pixelOfFrame(*reader, 2, 0, 0), kGreen);
        EXPECT_EQ(pixelOfFrame(*reader, 2, 3, 3), kRed) << "outside the patch nothing is disposed";
    }
}

TEST(GifReaderTest, TransparentIndexLetsEarlierFramesShowThrough)
{
    TestGif gif;
    gif.frames.push_back(solidFrame({ 0, 0, 4, 4 }, 1));
    TestFrame holes = solidFrame({ 0, 0, 4, 4 }, 3);
    holes.transparent = 0;
    holes.indices[0] = 0; // (0, 0) is a hole
    holes.indices[5] = 0; // (1, 1) too
    gif.frames.push_back(holes);
    auto reader = open(encodeTestGif(gif));
    ASSERT_TRUE(reader);

    EXPECT_EQ(pixelOfFrame(*reader, 1, 0, 0), kRed);
    EXPECT_EQ(pixelOfFrame(*reader, 1, 1, 1), kRed);
    EXPECT_EQ(pixelOfFrame(*reader, 1, 2, 2), kBlue);

    // On the first frame a hole shows the empty canvas.
    TestGif single;
    TestFrame first = solidFrame({ 0, 0, 4, 4 }, 1);
    // The frame is filled with index 1, so making 1 transparent turns the whole frame into a hole.
    first.transparent = 1;
    single.frames.push_back(first);
    auto lone = open(encodeTestGif(single));
    ASSERT_TRUE(lone);
    EXPECT_EQ(pixelOfFrame(*lone, 0, 2, 2), kClear);
}

TEST(GifReaderTest, InterlacedRowsLandInTheirPlaces)
{
    TestGif gif;
    gif.canvas = { 2, 11 };
    gif.globalColors.clear();
    // 16 entries for 11 rows, as a colour table needs a power of two. Row n uses colour n, whose
    // red is n * 10, so a pixel tells which row it came from.
    for (int i = 0; i < 16; ++i)
        gif.globalColors.push_back({ static_cast<GifByteType>(i * 10), 0, 0 });
    TestFrame frame;
    frame.rect = { 0, 0, 2, 11 };
    frame.interlaced = true;
    for (int row = 0; row < 11; ++row)
        frame.indices.insert(frame.indices.end(), { static_cast<uint8_t>(row), static_cast<uint8_t>(row) });
    gif.frames.push_back(frame);
    auto reader = open(encodeTestGif(gif));
    ASSERT_TRUE(reader);
    auto image = reader->frameAt(0);
    ASSERT_TRUE(image.hasValue());
    // If rows were taken in stored order, row 1 would show the second row written, which is row 8,
    // with a red of 80 instead of 10.
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(image.value()->pixelAt(1, row).r, row * 10) << "row " << row;
}

TEST(GifReaderTest, LocalPalettesAndClippingToTheCanvas)
{
    TestGif gif;
    gif.frames.push_back(solidFrame({ 0, 0, 4, 4 }, 1));
    // Hangs over the right and bottom edges; the part inside still draws.
    gif.frames.push_back(solidFrame({ 3, 3, 5, 5 }, 2));
    // Entirely outside: draws nothing but still counts as a frame.
    gif.frames.push_back(solidFrame({ 10, 10, 2, 2 }, 3));
    // Last, as giflib's writer loses track of a local table followed by a frame without one.
    TestFrame local = solidFrame({ 0, 0, 2, 2 }, 1);
    // Index 1 is red in the global table and (10, 20, 30) here, so the pixel shows which table was
    // used.
    local.localColors = { { 9, 9, 9 }, { 10, 20, 30 } };
    gif.frames.push_back(local);
    auto reader = open(encodeTestGif(gif));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->frameCount(), 4u);

    // (3, 3) is the one pixel of the 5x5 frame that lies on the 4x4 canvas.
    EXPECT_EQ(pixelOfFrame(*reader, 1, 3, 3), kGreen);
    EXPECT_EQ(pixelOfFrame(*reader, 1, 2, 2), kRed);
    // The frame outside the canvas is given as an image of its own, with the pixels the frame
    // before it left.
    EXPECT_EQ(pixelOfFrame(*reader, 2, 3, 3), kGreen);
    EXPECT_EQ(pixelOfFrame(*reader, 3, 1, 1), (Pixel { 10, 20, 30, 255 }));
    EXPECT_EQ(pixelOfFrame(*reader, 3, 2, 2), kRed);
}

TEST(GifReaderTest, FramesGivenOutOfOrderMatchThoseGivenInOrder)
{
    TestGif gif;
    gif.frames.push_back(solidFrame({ 0, 0, 4, 4 }, 1));
    // Frames 1 to 4 each set one pixel of the top row. Frames 2 and 4 restore what was beneath
    // them, so a frame's picture depends on the disposals before it and not just on its own data.
    for (int i = 0; i < 4; ++i) {
        TestFrame step = solidFrame({ i, 0, 1, 1 }, static_cast<uint8_t>(2 + i % 2));
        step.disposal = i % 2 ? GifDisposal::RestoreToPrevious : GifDisposal::DoNotDispose;
        gif.frames.push_back(step);
    }
    auto bytes = encodeTestGif(gif);
    auto inOrder = open(bytes);
    auto shuffled = open(bytes);
    ASSERT_TRUE(inOrder && shuffled);
    std::vector<std::vector<uint8_t>> expected;
    // Two readers over the same bytes: this one goes straight through and gives the reference for
    // the one that jumps about.
    for (size_t i = 0; i < inOrder->frameCount(); ++i)
        expected.push_back(inOrder->frameAt(i).value()->toRGBA(AlphaFormat::Premultiplied));
    // Covers a jump ahead from a new reader, going back, asking for the same frame twice and
    // skipping forward.
    for (size_t i : { 4, 1, 3, 3, 0, 2, 4 })
        EXPECT_EQ(shuffled->frameAt(i).value()->toRGBA(AlphaFormat::Premultiplied), expected[i]) << "frame " << i;
    // Index 5 is one past the last of five frames: an error, not a crash.
    EXPECT_FALSE(shuffled->frameAt(5).hasValue());
    // Without its canvas, the reader draws the frames again from the first.
    auto held = shuffled->frameAt(2).value();
    shuffled->releaseCanvas();
    EXPECT_FALSE(shuffled->holdsCanvas());
    // The image handed out before keeps its pixels although the reader has given up its canvas.
    EXPECT_EQ(held->toRGBA(AlphaFormat::Premultiplied), expected[2]);
    for (size_t i : { 3, 1 })
        EXPECT_EQ(shuffled->frameAt(i).value()->toRGBA(AlphaFormat::Premultiplied), expected[i]) << "frame " << i;
}

TEST(GifReaderTest, DelaysFollowThePlatformRules)
{
    struct Case {
        std::optional<int> centiseconds;
        double duration;
    };
    // No stated delay plays for 0.02 s; 0 and 1 centisecond are read as 0.1 s.
    const Case cases[] = { { std::nullopt, 0.02 }, { 0, 0.1 }, { 1, 0.1 }, { 2, 0.02 }, { 7, 0.07 }, { 100, 1.0 } };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GifReader::frameDurationForDelay(c.centiseconds), c.duration) << c.centiseconds.value_or(-1);

    TestGif gif;
    gif.loopCount = 3;
    // Three frames: a stored delay of 0, one of 7, and one without a control extension, whose
    // delay of 0 never reaches the file.
    for (std::optional<int> delay : { std::optional<int>(0), std::optional<int>(7), std::optional<int>() }) {
        TestFrame frame = solidFrame({ 0, 0, 4, 4 }, 1);
        frame.controlExtension = delay.has_value();
        frame.delay = delay.value_or(0);
        gif.frames.push_back(frame);
    }
    auto reader = open(encodeTestGif(gif));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->loopCount(), 3);
    // The unclamped value is what the file stores, while delayTime applies the rule for very short
    // delays: 0 becomes 0.1 and 0.07 stays.
    EXPECT_EQ(reader->unclampedDelayTime(0), 0.0);
    EXPECT_EQ(reader->delayTime(0), 0.1);
    EXPECT_DOUBLE_EQ(reader->frameDuration(0), 0.1);
    EXPECT_EQ(reader->unclampedDelayTime(1), 0.07);
    EXPECT_EQ(reader->delayTime(1), 0.07);
    // Without a control extension both delays are empty, yet frameDuration still gives a usable
    // 0.02.
    EXPECT_FALSE(reader->delayTime(2).has_value());
    EXPECT_FALSE(reader->unclampedDelayTime(2).has_value());
    EXPECT_DOUBLE_EQ(reader->frameDuration(2), 0.02);

    gif.loopCount.reset();
    auto once = open(encodeTestGif(gif));
    ASSERT_TRUE(once);
    // No looping extension gives no count, so callers can tell it from a stored number.
    EXPECT_FALSE(once->loopCount().has_value());
}

TEST(GifReaderTest, TruncatedFilesKeepTheFramesThatArrivedWhole)
{
    TestGif gif;
    gif.canvas = { 16, 16 };
    TestFrame first = solidFrame({ 0, 0, 16, 16 }, 1);
    TestFrame second = solidFrame({ 0, 0, 16, 16 }, 2);
    for (size_t i = 0; i < second.indices.size(); ++i)
        second.indices[i] = static_cast<uint8_t>(i % 4); // less compressible, so the cut lands inside it
    gif.frames = { first, second };
    auto bytes = encodeTestGif(gif);
    auto whole = open(bytes);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->frameCount(), 2u);

    // Takes away the trailer byte, the empty block that ends the second frame and some of its
    // codes; the first frame is untouched.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 12);
    auto partial = open(cut);
    ASSERT_TRUE(partial);
    // The unfinished frame is not counted at all, so it cannot be asked for and fail later.
    EXPECT_EQ(partial->frameCount(), 1u);
    EXPECT_EQ(pixelOfFrame(*partial, 0, 5, 5), kRed);
}

TEST(GifReaderTest, DamagedFrameIsAnErrorWhileTheOthersStillDecode)
{
    TestGif gif;
    gif.canvas = { 8, 8 };
    gif.frames = { solidFrame({ 0, 0, 8, 8 }, 1), solidFrame({ 0, 0, 8, 8 }, 2), solidFrame({ 0, 0, 2, 2 }, 3) };
    auto bytes = encodeTestGif(gif);
    auto reader = open(bytes);
    ASSERT_TRUE(reader);
    // An LZW code size past what GIF allows: the stream cannot be followed beyond that frame.
    size_t offset = reader->frameRecord(1).offset;
    // The record's offset points at the image separator. The patches below count from there, so
    // this must hold for them to hit the right bytes.
    ASSERT_EQ(bytes[offset], ',');
    std::vector<uint8_t> badCodeSize = bytes;
    // The image descriptor takes 10 bytes and there is no local table, so the code size is the
    // next byte. GIF allows 2 to 8.
    badCodeSize[offset + 10] = 12;
    auto shortened = open(badCodeSize);
    ASSERT_TRUE(shortened);
    // The scan stops at the bad frame: the third is lost as well, and the first remains.
    EXPECT_EQ(shortened->frameCount(), 1u);

    // Codes that point past the dictionary: the frame data itself is corrupt.
    std::vector<uint8_t> garbled = bytes;
    size_t data = reader->frameRecord(1).offset + 10 + 2; // code size, block length, then codes
    // The block length is left alone, so the reader can still step over this frame to the next.
    // With four colours the first code is 3 bits wide, and 0xFF makes it 7, beyond the clear code
    // 4 and the end code 5.
    for (size_t i = data; i < data + 6 && i < garbled.size(); ++i)
        garbled[i] = 0xFF;
    auto garbledReader = open(garbled);
    ASSERT_TRUE(garbledReader);
    EXPECT_TRUE(garbledReader->frameAt(0).hasValue());
    EXPECT_FALSE(garbledReader->frameAt(1).hasValue());
    // The third frame still draws its 2x2 square although the frame before it could not be
    // decoded.
    EXPECT_EQ(pixelOfFrame(*garbledReader, 2, 0, 0), kBlue);
}

TEST(GifReaderTest, BrokenInputsAreRefusedWithoutCrashing)
{
    TestGif valid;
    valid.frames.push_back(solidFrame({ 0, 0, 4, 4 }, 1));
    const std::vector<uint8_t> good = encodeTestGif(valid);
    // Width and height are 16-bit values from byte 6 on, low byte first: 30000 is stored as 0x30,
    // 0x75.
    auto withCanvas = [&](int width, int height) {
        std::vector<uint8_t> bytes = good;
        bytes[6] = width & 0xFF;
        bytes[7] = width >> 8;
        bytes[8] = height & 0xFF;
        bytes[9] = height >> 8;
        return bytes;
    };
    std::vector<uint8_t> noColours = withoutGlobalColors(good, 4);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        base::ErrorCode code;
    };
    // The cuts are measured on the valid file: 13 + 12 bytes are the header and its table of 4
    // colours, and the last 4 bytes include the trailer and the end of the frame's data.
    const Case cases[] = {
        { "empty", {}, base::ErrorCode::Decode },
        { "signature only", { 'G', 'I', 'F', '8', '9', 'a' }, base::ErrorCode::Decode },
        { "a PNG", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13 }, base::ErrorCode::Decode },
        { "header without frames", std::vector<uint8_t>(good.begin(), good.begin() + 13 + 12),
            base::ErrorCode::Decode },
        { "cut inside the only frame", std::vector<uint8_t>(good.begin(), good.end() - 4), base::ErrorCode::Decode },
        { "zero width", withCanvas(0, 4), base::ErrorCode::Decode },
        { "zero height", withCanvas(4, 0), base::ErrorCode::Decode },
        { "too wide", withCanvas(30000, 4), base::ErrorCode::TooLarge },
        { "too many pixels", withCanvas(20000, 20000), base::ErrorCode::TooLarge },
        { "no colour table", noColours, base::ErrorCode::Decode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = GifReader::create(c.bytes);
        // A refusal may come when the reader is made or when a frame is drawn. The second is
        // accepted just for Decode, so the oversized canvases must be turned down here, before
        // anything is drawn.
        if (!reader.hasValue()) {
            EXPECT_EQ(reader.error().code, c.code) << reader.error().toString();
            continue;
        }
        // A file that still has a frame record must fail when the frame is drawn.
        EXPECT_EQ(c.code, base::ErrorCode::Decode);
        for (size_t i = 0; i < reader.value()->frameCount(); ++i)
            EXPECT_FALSE(reader.value()->frameAt(i).hasValue());
    }
}

TEST(GifReaderTest, FrameWithoutAnyColourTableFails)
{
    TestGif gif;
    gif.frames.push_back(solidFrame({ 0, 0, 4, 4 }, 1));
    TestFrame withLocal = solidFrame({ 0, 0, 2, 2 }, 1);
    withLocal.localColors = { { 0, 0, 0 }, { 0, 255, 0 } };
    // The frame with a local table comes second, so it is drawn after one that has no colours to
    // draw with.
    gif.frames.push_back(withLocal);
    auto reader = open(withoutGlobalColors(encodeTestGif(gif), 4));
    ASSERT_TRUE(reader);
    auto first = reader->frameAt(0);
    ASSERT_FALSE(first.hasValue());
    EXPECT_EQ(first.error().code, base::ErrorCode::Decode);
    EXPECT_EQ(pixelOfFrame(*reader, 1, 1, 1), kGreen);
    // The failed first frame left the canvas empty, so outside the second frame's 2x2 square
    // nothing shows.
    EXPECT_EQ(pixelOfFrame(*reader, 1, 3, 3), kClear);
}

namespace {

// Overwrites just the canvas size in the header. The frames keep their rectangles, so a small
// picture ends up on a canvas of the declared size.
std::vector<uint8_t> withCanvasSize(std::vector<uint8_t> bytes, int width, int height)
{
    bytes[6] = width & 0xFF;
    bytes[7] = (width >> 8) & 0xFF;
    bytes[8] = height & 0xFF;
    bytes[9] = (height >> 8) & 0xFF;
    return bytes;
}

// A comment extension of `length` bytes before the first frame, so the file is as large as a canvas needs.
std::vector<uint8_t> withComment(std::vector<uint8_t> bytes, size_t length)
{
    // The low three bits hold n for a table of 2^(n+1) colours at 3 bytes each: n = 1 gives 3 <<
    // 2, or 12 bytes. Without the top bit there is no table.
    size_t colorTable = (bytes[10] & 0x80) ? 3u << ((bytes[10] & 7) + 1) : 0;
    std::vector<uint8_t> comment = { 0x21, 0xFE };
    while (length > 0) {
        // A sub-block's length is one byte, so the text is split at 255: 80 * 1024 bytes become
        // 321 full blocks and one of 65.
        size_t block = std::min<size_t>(length, 255);
        comment.push_back(static_cast<uint8_t>(block));
        comment.insert(comment.end(), block, 'c');
        length -= block;
    }
    // An empty block ends the extension; without it the frame that follows would be read as more
    // comment.
    comment.push_back(0);
    bytes.insert(bytes.begin() + 13 + static_cast<std::ptrdiff_t>(colorTable), comment.begin(), comment.end());
    return bytes;
}

} // namespace

TEST(GifReaderTest, CanvasesOutOfProportionToTheFileAreRefused)
{
    TestGif one;
    one.frames.push_back(solidFrame({ 0, 0, 1, 1 }, 1));
    const std::vector<uint8_t> tiny = encodeTestGif(one);
    TestGif many;
    // Many frames add little data: the canvas must still be refused, so the frame count does not
    // pay for it.
    for (int i = 0; i < 200; ++i)
        many.frames.push_back(solidFrame({ 0, 0, 1, 1 }, static_cast<uint8_t>(1 + i % 3)));
    const std::vector<uint8_t> tinyFrames = encodeTestGif(many);
    ASSERT_LT(tiny.size(), 100u);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Part of the error text, which tells the two limits apart: too little data for the
        // canvas, or a canvas too large however much data there is. Both carry the same error
        // code.
        const char* message;
    };
    const Case cases[] = {
        { "a few dozen bytes declaring 14142 square", withCanvasSize(tiny, 14142, 14142), "bytes of data" },
        { "200 frames declaring 14142 square", withCanvasSize(tinyFrames, 14142, 14142), "bytes of data" },
        { "a few dozen bytes declaring 5000 square", withCanvasSize(tiny, 5000, 5000), "bytes of data" },
        // Enough bytes to pay for it, yet larger than any screen shows.
        { "a canvas past what any screen shows", withComment(withCanvasSize(tiny, 9000, 9000), 80 * 1024),
            "animation canvas" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = GifReader::create(c.bytes);
        ASSERT_FALSE(reader.hasValue());
        EXPECT_EQ(reader.error().code, base::ErrorCode::TooLarge) << reader.error().toString();
        EXPECT_NE(reader.error().message.find(c.message), std::string::npos) << reader.error().message;
        EXPECT_TRUE(reader.error().message.starts_with("GIF: ")) << reader.error().message;
    }

    // Up to a 4096 square any canvas is taken; the frame lands in its corner.
    auto roomy = open(withCanvasSize(tiny, 4000, 3000));
    // 4000 x 3000 is 12,000,000 pixels, below the 16,777,216 of a 4096 square, so even a file of
    // under 100 bytes is accepted.
    ASSERT_TRUE(roomy);
    EXPECT_EQ(pixelOfFrame(*roomy, 0, 0, 0), kRed);
    EXPECT_EQ(pixelOfFrame(*roomy, 0, 3999, 2999), kClear);
}

TEST(GifReaderTest, FramesLargerThanTheirDataCanFillAreDamaged)
{
    // A 4000-square frame whose data is a few bytes: no LZW stream that short can fill it.
    TestGif gif;
    gif.canvas = { 4000, 4000 };
    gif.frames.push_back(solidFrame({ 0, 0, 2, 2 }, 1));
    TestFrame huge = solidFrame({ 0, 0, 2, 2 }, 3);
    // If the damaged frame were disposed of all the same, it would clear the canvas, and the red
    // checked at the end would be gone.
    huge.disposal = GifDisposal::RestoreToBackground;
    gif.frames.push_back(huge);
    gif.frames.push_back(solidFrame({ 2, 2, 1, 1 }, 2));
    std::vector<uint8_t> bytes = encodeTestGif(gif);
    auto reader = open(bytes);
    ASSERT_TRUE(reader);
    size_t descriptor = reader->frameRecord(1).offset;
    ASSERT_EQ(bytes[descriptor], ',');
    // Width and height follow the separator and the 4 bytes of position, low byte first: 4000 is
    // 0xA0, 0x0F. The file is valid when encoded and the size is raised afterwards, as giflib
    // would want the rows to match it.
    bytes[descriptor + 5] = 4000 & 0xFF;
    bytes[descriptor + 6] = 4000 >> 8;
    bytes[descriptor + 7] = 4000 & 0xFF;
    bytes[descriptor + 8] = 4000 >> 8;
    reader = open(bytes);
    ASSERT_TRUE(reader);
    // Making the reader succeeds and counts the frame; the mismatch comes out when that frame is
    // drawn.
    ASSERT_EQ(reader->frameCount(), 3u);

    auto damaged = reader->frameAt(1);
    ASSERT_FALSE(damaged.hasValue());
    EXPECT_EQ(damaged.error().code, base::ErrorCode::Decode);
    EXPECT_NE(damaged.error().message.find("can fill"), std::string::npos) << damaged.error().message;
    // The damaged frame draws and disposes nothing: the first frame's pixels are still there.
    EXPECT_EQ(pixelOfFrame(*reader, 2, 0, 0), kRed);
    // The frame after the damaged one still draws its own pixel.
    EXPECT_EQ(pixelOfFrame(*reader, 2, 2, 2), kGreen);
}

TEST(GifReaderTest, FramesShareOneCanvasUnlessAnEarlierFrameIsStillHeld)
{
    TestGif gif;
    gif.frames = { solidFrame({ 0, 0, 4, 4 }, 1), solidFrame({ 0, 0, 2, 2 }, 3), solidFrame({ 2, 2, 2, 2 }, 2) };
    auto reader = open(encodeTestGif(gif));
    ASSERT_TRUE(reader);

    // A frame kept by its user never changes, whatever is drawn after it.
    Ref<Image> first = reader->frameAt(0).valueOrFixme();
    // `first` is still held, so this frame must be drawn on another canvas, starting from a copy
    // of what the first one left.
    Ref<Image> second = reader->frameAt(1).valueOrFixme();
    EXPECT_EQ(first->pixelAt(0, 0), kRed);
    EXPECT_EQ(second->pixelAt(0, 0), kBlue);
    EXPECT_EQ(second->pixelAt(3, 3), kRed);
    EXPECT_NE(first->cairoSurface(), second->cairoSurface());

    // Once let go, a frame's pixels become the next frame's: one canvas however long the animation.
    const cairo_surface_t* secondPixels = second->cairoSurface();
    // The raw surface pointer is kept for comparing addresses and not for reading pixels; letting
    // go here is what frees the canvas for the next frame.
    second = nullptr;
    Ref<Image> third = reader->frameAt(2).valueOrFixme();
    EXPECT_EQ(third->cairoSurface(), secondPixels);
    // The blue square comes from the second frame, which shows that the reused canvas kept its
    // content.
    EXPECT_EQ(third->pixelAt(0, 0), kBlue);
    EXPECT_EQ(third->pixelAt(3, 3), kGreen);
    // The third frame painted this corner green on its own canvas; the held first frame still has
    // it red.
    EXPECT_EQ(first->pixelAt(3, 3), kRed);

    // Going back starts over on the same canvas, and gives the same pixels as the first time.
    third = nullptr;
    EXPECT_EQ(pixelOfFrame(*reader, 0, 0, 0), kRed);
    EXPECT_EQ(pixelOfFrame(*reader, 1, 0, 0), kBlue);
}

TEST(GifReaderTest, APlayerHoldingEachFrameUntilTheNextDrawsOnTwoCanvases)
{
    TestGif gif;
    const GifDisposal disposals[]
        = { GifDisposal::DoNotDispose, GifDisposal::RestoreToPrevious, GifDisposal::RestoreToBackground };
    for (int k = 0; k < 9; ++k) {
        // Positions cycle through 4 columns and 3 rows, and a frame in the last column hangs over
        // the edge by one pixel. The three disposals take turns, so carrying pixels from one
        // canvas to the other is tried after each kind.
        gif.frames.push_back(solidFrame({ k % 4, k % 3, 2, 1 }, static_cast<uint8_t>(1 + k % 3)));
        gif.frames.back().disposal = disposals[k % 3];
    }
    auto bytes = encodeTestGif(gif);
    // Copies the pixels out, so the expected values do not keep an image, and with it a canvas, in
    // use.
    auto framePixels = [](Image& frame) {
        std::vector<Pixel> pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pixels.push_back(frame.pixelAt(x, y));
        return pixels;
    };
    // What each frame shows when nobody holds one, drawn on a single canvas.
    auto plain = open(bytes);
    ASSERT_TRUE(plain);
    std::vector<std::vector<Pixel>> expected;
    for (size_t index = 0; index < plain->frameCount(); ++index)
        expected.push_back(framePixels(*plain->frameAt(index).valueOrFixme()));

    // A player keeps the frame on screen until the next one is drawn: the canvases earlier frames were on
    // come back instead of fresh ones, also when the animation starts over.
    auto reader = open(bytes);
    ASSERT_TRUE(reader);
    // Watched after the reference reader has drawn its frames, so the canvas it made is not
    // counted.
    auto made = GifReader::canvasesMade.watch();
    Ref<Image> shown;
    for (int round = 0; round < 2; ++round) {
        for (size_t index = 0; index < reader->frameCount(); ++index) {
            SCOPED_TRACE("round " + std::to_string(round) + ", frame " + std::to_string(index));
            Ref<Image> next = reader->frameAt(index).valueOrFixme();
            EXPECT_EQ(framePixels(*next), expected[index]);
            if (shown) {
                // Drawing on the shown frame's canvas would change the picture while it is on
                // screen.
                EXPECT_NE(next->cairoSurface(), shown->cairoSurface());
            }
            // Replacing the held image after the next one is drawn frees the older canvas. Frames
            // thus alternate between two: the first on A, the second on B, the third on A again.
            shown = next;
        }
    }
    // Two for 18 frames, including the step from the last frame back to the first while the last
    // is still held.
    EXPECT_EQ(made.count(), 2u);
}

TEST(GifReaderTest, AFrameCoveringTheCanvasHidesTheFramesBeforeIt)
{
    // Red everywhere, a blue corner, then a frame over the whole canvas (green but for its corner pixel), then a
    // blue pixel at the far corner. What the last frame shows at the near corner, the middle and the far corner.
    struct Case {
        const char* name;
        int transparent;
        GifDisposal disposal;
        Pixel nearCorner, middle, farCorner;
        // Frames decoded when the last is asked for first: the covering one and the last when it hides the others.
        size_t decodedJumpingToTheLast;
    };
    // A covering frame hides the earlier ones if it has no transparent pixel and does not restore
    // what was beneath it. Then frames 2 and 3 are enough; otherwise all four are decoded, since
    // pixels of the first two can still be seen.
    const Case cases[] = {
        { "opaque", NO_TRANSPARENT_COLOR, GifDisposal::DoNotDispose, kBlack, kGreen, kBlue, 2 },
        { "with a transparent pixel", 0, GifDisposal::DoNotDispose, kBlue, kGreen, kBlue, 4 },
        { "restored to the canvas before it", NO_TRANSPARENT_COLOR, GifDisposal::RestoreToPrevious, kBlue, kRed, kBlue,
            4 },
        { "restored to the background", NO_TRANSPARENT_COLOR, GifDisposal::RestoreToBackground, kClear, kClear, kBlue,
            2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGif gif;
        TestFrame covering = solidFrame({ 0, 0, 4, 4 }, 2);
        // Index 0 is black unless the case names it transparent, in which case the blue corner of
        // frame 1 shows through.
        covering.indices[0] = 0;
        covering.transparent = c.transparent;
        covering.disposal = c.disposal;
        gif.frames
            = { solidFrame({ 0, 0, 4, 4 }, 1), solidFrame({ 0, 0, 1, 1 }, 3), covering, solidFrame({ 3, 3, 1, 1 }, 3) };
        auto bytes = encodeTestGif(gif);
        auto inOrder = open(bytes);
        auto jumping = open(bytes);
        ASSERT_TRUE(inOrder && jumping);
        std::vector<std::vector<uint8_t>> expected;
        for (size_t i = 0; i < inOrder->frameCount(); ++i)
            expected.push_back(inOrder->frameAt(i).value()->toRGBA(AlphaFormat::Premultiplied));

        // The counter belongs to the class, not to one reader, so it is watched after `inOrder`
        // has finished decoding.
        auto decoded = GifReader::framesDecoded.watch();
        Ref<Image> last = jumping->frameAt(3).valueOrFixme();
        // Checked before further frames are asked for, as those would add to the count.
        EXPECT_EQ(decoded.count(), c.decodedJumpingToTheLast);
        EXPECT_EQ(last->pixelAt(0, 0), c.nearCorner);
        EXPECT_EQ(last->pixelAt(1, 1), c.middle);
        EXPECT_EQ(last->pixelAt(3, 3), c.farCorner);
        // The shortcut must give the same picture as decoding from the first frame.
        EXPECT_EQ(last->toRGBA(AlphaFormat::Premultiplied), expected[3]);
        // Going back and forth, over a canvas a held frame leaves behind and over one let go.
        for (size_t i : { 1, 3, 2, 0, 3 })
            EXPECT_EQ(jumping->frameAt(i).value()->toRGBA(AlphaFormat::Premultiplied), expected[i]) << "frame " << i;
        // Up to here the last frame was held and its canvas could not be drawn on; now the same
        // jumps run with that canvas free.
        last = nullptr;
        for (size_t i : { 1, 3, 2 })
            EXPECT_EQ(jumping->frameAt(i).value()->toRGBA(AlphaFormat::Premultiplied), expected[i]) << "frame " << i;
    }
}

TEST(GifReaderTest, AFrameDrawnWhereTheLastWasClearedShowsNothingWhereItIsTransparent)
{
    // Each frame clears itself away and the next, in the same place, is transparent in one corner: nothing of
    // the frames before shows there.
    TestGif gif;
    for (uint8_t colour : { 1, 2, 3 }) {
        TestFrame frame = solidFrame({ 0, 0, 4, 4 }, colour);
        frame.indices[0] = 0;
        frame.transparent = 0;
        // Clearing the whole canvas means a later frame has nothing to show through its
        // transparent corner. A reader that skipped the clearing would show the previous frame's
        // colour at a hole only if that frame had painted there, so the far corner is checked as
        // well.
        frame.disposal = GifDisposal::RestoreToBackground;
        gif.frames.push_back(frame);
    }
    gif.frames.push_back(solidFrame({ 1, 1, 2, 2 }, 1));
    auto reader = open(encodeTestGif(gif));
    ASSERT_TRUE(reader);
    const Pixel colours[] = { kRed, kGreen, kBlue };
    for (size_t index : { 0, 1, 2 }) {
        SCOPED_TRACE("frame " + std::to_string(index));
        Ref<Image> frame = reader->frameAt(index).valueOrFixme();
        // The corner holds the transparent index in all three frames, so it stays clear
        // throughout.
        EXPECT_EQ(frame->pixelAt(0, 0), kClear);
        EXPECT_EQ(frame->pixelAt(3, 3), colours[index]);
    }
    // A smaller frame over the cleared canvas leaves the rest clear.
    Ref<Image> last = reader->frameAt(3).valueOrFixme();
    EXPECT_EQ(last->pixelAt(1, 1), kRed);
    // Frame 2 painted this pixel blue and was then cleared, and the 2x2 square of frame 3 does not
    // reach it.
    EXPECT_EQ(last->pixelAt(3, 3), kClear);
}
