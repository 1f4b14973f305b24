/*
 * Feeds small synthetic images to GifWriter and checks the resulting GIF by decoding it again.
 * Most tests take the same path: addFrame collects images and delays, encode turns them into
 * bytes, and GifReader gives back sizes, delays and pixels to compare with the inputs. The tests
 * of differenced frames also go below the reader, using GifStream to look at stored rectangles and
 * disposals and to replay the frames on a canvas that is kept between loops. Others cover delay
 * rounding, refused input, error codes and writing to disk.
 */
#include "platform/gfx/gif/GifWriter.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifStream.h"
#include "tests/support/TempHome.h"

using namespace gfx;

namespace {

// A w x h image whose pixel (x, y) is colour(x, y) as straight RGBA.
template<typename ColorAt> Ref<Image> makeImage(int width, int height, ColorAt colorAt)
{
    // The cast comes before the multiplications so that the product is computed in size_t rather
    // than in int.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    uint8_t* out = rgba.data();
    // Rows run top to bottom and pixels left to right, with colorAt called once per pixel in that
    // order. A callback that keeps state, such as a random generator, therefore gives a repeatable
    // picture.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Pixel p = colorAt(x, y);
            *out++ = p.r;
            *out++ = p.g;
            *out++ = p.b;
            *out++ = p.a;
        }
    }
    // The stride is exactly four bytes per pixel because the loop above leaves no padding between
    // rows.
    return Image::fromRGBA(rgba.data(), { width, height }, static_cast<size_t>(width) * 4, AlphaFormat::Straight)
        .value();
}

Ref<Image> solid(int width, int height, Pixel color)
{
    return makeImage(width, height, [&](int, int) { return color; });
}

// The tolerance covers the colour channels alone. Alpha must match exactly, since a GIF pixel is
// either opaque or transparent and has nothing in between.
void expectNear(Pixel actual, Pixel expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
    EXPECT_EQ(actual.a, expected.a) << where;
}

} // namespace

TEST(GifWriterTest, RoundTripKeepsFramesDelaysLoopCountAndColours)
{
    // Red reaches 15 * 16 = 240 and green 11 * 20 = 220, so neither channel wraps and all 192
    // pixels have different colours.
    auto gradient = makeImage(16, 12, [](int x, int y) {
        return Pixel { uint8_t(x * 16), uint8_t(y * 20), 128, 255 };
    });
    const Pixel red { 255, 0, 0, 255 };
    const Pixel teal { 0, 128, 128, 255 };
    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(solid(16, 12, red), 0.05).hasValue());
    // 0.123 s is 12.3 cs and is stored as 12. Even with the 0.3 cs left over added to the next
    // frame, 100.3 cs still rounds to the 100 expected there.
    ASSERT_TRUE(writer.addFrame(gradient, 0.123).hasValue());
    ASSERT_TRUE(writer.addFrame(solid(16, 12, teal), 1.0).hasValue());
    writer.setLoopCount(3);
    auto bytes = writer.encode();
    ASSERT_TRUE(bytes.hasValue()) << bytes.error().toString();

    auto reader = GifReader::create(bytes.value());
    ASSERT_TRUE(reader.hasValue()) << reader.error().toString();
    GifReader& gif = *reader.value();
    EXPECT_EQ(gif.canvasSize(), (IntSize { 16, 12 }));
    ASSERT_EQ(gif.frameCount(), 3u);
    EXPECT_EQ(gif.loopCount(), 3);
    EXPECT_EQ(gif.unclampedDelayTime(0), 0.05);
    EXPECT_EQ(gif.unclampedDelayTime(1), 0.12) << "delays are stored in whole centiseconds";
    EXPECT_EQ(gif.unclampedDelayTime(2), 1.0);

    expectNear(gif.frameAt(0).value()->pixelAt(7, 7), red, 0, "solid frame");
    expectNear(gif.frameAt(2).value()->pixelAt(0, 11), teal, 0, "solid frame");
    // The solid frames must come back exactly, but the gradient may be off by up to 12 per channel
    // because its colours go through palette quantisation.
    auto decoded = gif.frameAt(1).value();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x)
            expectNear(decoded->pixelAt(x, y), gradient->pixelAt(x, y), 12,
                "gradient at " + std::to_string(x) + "," + std::to_string(y));
    }
}

TEST(GifWriterTest, TransparencySurvivesAndNeverShowsThePreviousFrame)
{
    const Pixel blue { 0, 0, 255, 255 };
    const Pixel green { 0, 255, 0, 255 };
    GifWriter writer;
    // The left half of the second frame is nearly transparent, the right half nearly opaque.
    ASSERT_TRUE(writer.addFrame(solid(8, 8, blue), 0.1).hasValue());
    // This frame has to uncover pixels that frame 0 painted blue. GIF cannot draw transparency
    // over an opaque pixel, so the canvas must be cleared between the two frames for the left half
    // to come out empty.
    ASSERT_TRUE(writer
                    .addFrame(makeImage(8, 8,
                                  [&](int x, int) {
                                      return x < 4 ? Pixel { 0, 0, 0, 100 } : Pixel { 0, 255, 0, 200 };
                                  }),
                        0.1)
                    .hasValue());
    auto bytes = writer.encode();
    ASSERT_TRUE(bytes.hasValue()) << bytes.error().toString();
    auto reader = GifReader::create(bytes.value());
    ASSERT_TRUE(reader.hasValue());

    auto second = reader.value()->frameAt(1).value();
    EXPECT_EQ(second->pixelAt(1, 1).a, 0) << "below half alpha becomes transparent, not the blue of frame 0";
    // The source alpha here is 200, yet the colour must be the full green, not one darkened or
    // blended by that alpha.
    expectNear(second->pixelAt(6, 6), green, 0, "above half alpha becomes opaque");
    // Looping back: the first frame is opaque, so it covers the second entirely.
    expectNear(reader.value()->frameAt(0).value()->pixelAt(1, 1), blue, 0, "first frame");
}

TEST(GifWriterTest, DelaysAreRoundedToCentiseconds)
{
    struct Case {
        double seconds;
        double stored;
    };
    // The delays round to the nearest centisecond: 0.004 s is 0.4 cs and gives 0, while 0.019 s is
    // 1.9 cs and gives 2. The field is 16 bits wide, so 1000 s, or 100000 cs, is held at 65535 cs,
    // which is 655.35 s.
    const Case cases[]
        = { { 0, 0 }, { 0.004, 0 }, { 0.011, 0.01 }, { 0.019, 0.02 }, { 0.1, 0.1 }, { 1.234, 1.23 }, { 1000, 655.35 } };
    // Each delay as the first frame of its own GIF, where nothing is carried from a frame before.
    for (const Case& c : cases) {
        GifWriter writer;
        ASSERT_TRUE(writer.addFrame(solid(2, 2, { 9, 9, 9, 255 }), c.seconds).hasValue());
        auto reader = GifReader::create(writer.encode().value());
        ASSERT_TRUE(reader.hasValue());
        EXPECT_DOUBLE_EQ(reader.value()->unclampedDelayTime(0).value(), c.stored) << c.seconds;
    }
}

// Rounding each delay by itself would drift. At 30 fps a frame lasts 3.33 cs, and sixty frames of
// 3 cs would last 1.8 s instead of 2. The writer has to pass the rounding error on, mixing delays
// of 3 and 4 cs so that the total stays right.
TEST(GifWriterTest, FramesAtARateLastWhatTheirDelaysAddUpTo)
{
    struct Case {
        const char* name;
        double framesPerSecond;
        int frames;
        // What the GIF must last; the frames' time unless GIF cannot play them that fast.
        double seconds;
    };
    const Case cases[] = {
        { "30 fps, two seconds", 30, 60, 2.0 },
        { "30 fps, four seconds", 30, 120, 4.0 },
        { "24 fps", 24, 48, 2.0 },
        { "25 fps", 25, 50, 2.0 },
        { "NTSC 29.97 fps", 30000.0 / 1001, 60, 60 * 1001 / 30000.0 },
        { "15 fps", 15, 31, 31 / 15.0 },
        { "12 fps", 12, 25, 25 / 12.0 },
        { "7 fps", 7, 15, 15 / 7.0 },
        { "40 fps, half centiseconds", 40, 81, 81 / 40.0 },
        { "50 fps, the fastest GIF plays", 50, 100, 2.0 },
        { "one frame", 30, 1, 0.03 },
        // Players stretch delays under 2 cs to a tenth of a second, so every frame keeps 2 cs.
        { "60 fps, faster than GIF plays", 60, 60, 60 * 0.02 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifWriter writer;
        for (int i = 0; i < c.frames; ++i) {
            // Neighbouring frames alternate between two shades, so none of them repeats the
            // picture before it.
            uint8_t shade = i % 2 ? 200 : 40;
            ASSERT_TRUE(writer.addFrame(solid(2, 2, { shade, shade, shade, 255 }), 1 / c.framesPerSecond).hasValue());
        }
        auto reader = GifReader::create(writer.encode().value());
        ASSERT_TRUE(reader.hasValue());
        GifReader& gif = *reader.value();
        ASSERT_EQ(gif.frameCount(), size_t(c.frames));
        double total = 0;
        double played = 0;
        for (size_t i = 0; i < gif.frameCount(); ++i) {
            double delay = gif.unclampedDelayTime(i).value();
            // A single delay may be off by at most one centisecond, so the error cannot be saved
            // up and put on one long frame. The 1e-9 absorbs floating-point noise at the limit.
            EXPECT_LE(std::abs(delay - 1 / c.framesPerSecond), 0.01 + 1e-9) << "frame " << i << " lasts " << delay;
            total += delay;
            // The stored delays and the durations the reader plays are summed separately, because
            // a file can hold the right delays and still play at another speed when some are too
            // short.
            played += gif.frameDuration(i);
        }
        EXPECT_NEAR(total, c.seconds, 0.01 + 1e-9);
        EXPECT_NEAR(played, c.seconds, 0.01 + 1e-9) << "as players show it";
    }
}

TEST(GifWriterTest, FramesOfAboutACentisecondKeepIt)
{
    // 120 frames a second: carrying the rounding alone would write 1, 1, 1, 0, ..., and players skip or
    // stretch a 0 cs frame.
    GifWriter writer;
    // Each delay is 0.83 cs and must be stored as 1, so the twelve frames last 0.12 s instead of
    // 0.1 s. Here a steady delay on every frame matters more than the exact total, unlike in the
    // frame rate test above.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(writer.addFrame(solid(2, 2, { uint8_t(i * 20), 9, 9, 255 }), 1 / 120.0).hasValue());
    auto reader = GifReader::create(writer.encode().value());
    ASSERT_TRUE(reader.hasValue());
    for (size_t i = 0; i < reader.value()->frameCount(); ++i)
        EXPECT_DOUBLE_EQ(reader.value()->unclampedDelayTime(i).value(), 0.01) << "frame " << i;
}

// setLoopCount is not called, so this also fixes the default: a writer left alone produces a GIF
// that repeats without end.
TEST(GifWriterTest, LoopCountZeroMeansForever)
{
    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(solid(2, 2, { 1, 2, 3, 255 }), 0.1).hasValue());
    auto reader = GifReader::create(writer.encode().value());
    ASSERT_TRUE(reader.hasValue());
    EXPECT_EQ(reader.value()->loopCount(), 0);
}

// The order of the calls matters. The refusals come before and after the one valid frame, and that
// frame sets the 4x4 size which the 4x5 image then fails to match. The final count of 1 shows that
// a refused frame leaves nothing behind and that earlier failures do not spoil the writer.
TEST(GifWriterTest, RefusesFramesItCannotWrite)
{
    GifWriter writer;
    EXPECT_EQ(writer.encode().error().code, base::ErrorCode::InvalidArgument) << "no frames";
    EXPECT_EQ(writer.addFrame(nullptr, 0.1).error().code, base::ErrorCode::InvalidArgument);
    EXPECT_EQ(writer.addFrame(solid(4, 4, {}), -0.1).error().code, base::ErrorCode::InvalidArgument);
    EXPECT_EQ(writer.addFrame(solid(4, 4, {}), std::nan("")).error().code, base::ErrorCode::InvalidArgument);
    ASSERT_TRUE(writer.addFrame(solid(4, 4, {}), 0.1).hasValue());
    EXPECT_EQ(writer.addFrame(solid(4, 5, {}), 0.1).error().code, base::ErrorCode::InvalidArgument) << "size differs";
    EXPECT_EQ(writer.frameCount(), 1u);
}

TEST(GifWriterTest, UnreachableQualityIsAnErrorNotABadFile)
{
    // The fixed seed and the left-to-right evaluation inside the braces make the noise the same on
    // every run. Its 4096 random pixels need far more colours than the 256 a GIF palette can hold.
    std::mt19937 random(7);
    auto noise = makeImage(64, 64, [&](int, int) {
        return Pixel { uint8_t(random()), uint8_t(random()), uint8_t(random()), 255 };
    });
    GifWriter::Options options;
    // Quality 100 leaves no room for the loss that squeezing this noise into a palette brings.
    // addFrame still accepts the image; the failure appears only when encode has to build the
    // palette.
    options.minimumQuality = 100;
    GifWriter writer(options);
    ASSERT_TRUE(writer.addFrame(noise, 0.1).hasValue());
    auto bytes = writer.encode();
    ASSERT_FALSE(bytes.hasValue());
    EXPECT_EQ(bytes.error().code, base::ErrorCode::Encode);
}

TEST(GifWriterTest, WritesFilesAndReportsPlacesItCannotWrite)
{
    testing_support::TempHome home;
    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(solid(3, 3, { 200, 100, 50, 255 }), 0.2).hasValue());
    auto path = home.path() / "out.gif";
    ASSERT_TRUE(writer.writeToFile(path.string()).hasValue());
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Encoding again after writing the file must give identical bytes, so encode neither uses up
    // the frames nor varies from call to call.
    EXPECT_EQ(bytes, writer.encode().value());

    // The parent directory does not exist, and writeToFile must report that as an Io error rather
    // than create the directory.
    auto failed = writer.writeToFile((home.path() / "missing" / "out.gif").string());
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().code, base::ErrorCode::Io);
}

TEST(GifWriterTest, FramesAreWrittenAsShown)
{
    // Stored 3 wide and 1 high, shown turned a quarter: the GIF is 1 wide and 3 high.
    auto stored = makeImage(3, 1, [](int x, int) {
        return x == 0 ? Pixel { 255, 0, 0, 255 } : Pixel { 0, 0, 255, 255 };
    });
    GifWriter writer;
    ASSERT_TRUE(writer.addFrame(stored->withScaleAndOrientation(1, ImageOrientation::Right), 0.1).hasValue());
    // The canvas size is already the turned one before encode runs, so width and height are
    // swapped from the stored 3x1.
    EXPECT_EQ(writer.canvasSize(), (IntSize { 1, 3 }));
    auto reader = GifReader::create(writer.encode().value());
    ASSERT_TRUE(reader.hasValue());
    auto frame = reader.value()->frameAt(0).value();
    // The expected pixels come from redrawing the same oriented image upright, which spares the
    // test from working out which end the red pixel lands on.
    auto upright = stored->withScaleAndOrientation(1, ImageOrientation::Right)->redrawnUpright();
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(frame->pixelAt(0, y), upright->pixelAt(0, y)) << y;
}

namespace {

// Plays a GIF the way a player that never clears its canvas does, also when it loops: every frame draws its
// opaque pixels over what the disposals before it left. Returns each shown picture as ARGB32 words.
std::vector<std::vector<uint32_t>> playWithoutClearing(const std::vector<uint8_t>& bytes, int loops)
{
    auto structure = GifStream::scan(bytes).value();
    IntSize size = structure.canvasSize;
    // A zero word means transparent. The canvas is created once, outside the loop over repeats, so
    // the first frame of a second pass is drawn over whatever the last frame left.
    std::vector<uint32_t> canvas(static_cast<size_t>(size.width) * size.height, 0u);
    std::vector<std::vector<uint32_t>> shown;
    for (int loop = 0; loop < loops; ++loop) {
        for (const GifFrameRecord& record : structure.frames) {
            GifIndexedFrame frame = GifStream::decodeFrame(bytes, record, size).value();
            for (int y = 0; y < frame.rect.height; ++y) {
                for (int x = 0; x < frame.rect.width; ++x) {
                    // Indices are relative to the frame's own rectangle, which may be smaller than
                    // the canvas, so the source row uses the frame's width while the target row
                    // uses the canvas width plus the rectangle's offset.
                    uint8_t index = frame.indices[static_cast<size_t>(y) * frame.rect.width + x];
                    if (frame.opaque[index])
                        canvas[static_cast<size_t>(frame.rect.y + y) * size.width + frame.rect.x + x]
                            = frame.palette[index];
                }
            }
            // The picture is recorded before disposal, because disposal changes only what the next
            // frame is drawn on. The result has loops times the frame count entries, in playing
            // order.
            shown.push_back(canvas);
            // This player has no code to bring back an earlier canvas, so its pictures are right
            // only if the writer does not use that disposal.
            EXPECT_NE(record.disposal, GifDisposal::RestoreToPrevious);
            if (record.disposal == GifDisposal::RestoreToBackground) {
                // Only the frame's own rectangle is cleared. Pixels outside it keep what earlier
                // frames drew, so a writer that needs them transparent must make the rectangle
                // large enough to cover them.
                for (int y = frame.rect.y; y < frame.rect.maxY(); ++y)
                    std::fill_n(
                        canvas.data() + static_cast<size_t>(y) * size.width + frame.rect.x, frame.rect.width, 0u);
            }
        }
    }
    return shown;
}

// Turns a source pixel into the word a GIF can show for it: alpha below 128 becomes 0, equal to a
// cleared canvas pixel, and anything else becomes fully opaque. Orange (255, 128, 0) gives
// 0xffff8000.
uint32_t argb(Pixel p)
{
    return p.a < 128 ? 0u : (0xff000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
}

} // namespace

// Later frames hold only what changed, unchanged pixels transparent over the canvas, and disposal clears
// what must turn transparent: every shown picture still decodes to its frame, whether the player clears on
// looping (the reader) or not.
TEST(GifWriterTest, DifferencedFramesDecodeToTheirPictures)
{
    const int width = 40, height = 30;
    const Pixel clear { 0, 0, 0, 0 };
    const Pixel orange { 255, 128, 0, 255 };
    // Few colours, so every palette holds them exactly and the pictures must come back unchanged.
    auto background = [](int x, int y) { return Pixel { uint8_t(x / 8 * 50), uint8_t(y / 6 * 60), 90, 255 }; };
    // A 6x6 square at (left, top) over a background.
    auto square = [&](int left, int top, bool opaqueBackground) {
        return makeImage(width, height, [=](int x, int y) {
            if (x >= left && x < left + 6 && y >= top && y < top + 6)
                return orange;
            return opaqueBackground ? background(x, y) : clear;
        });
    };
    // More frames than the writer holds at once, so its buffers pass from frame to frame; every third frame
    // has the background, the rest are transparent around the square.
    auto wandering = [&](int count) {
        std::vector<Ref<Image>> frames;
        // The left edge stays below 30 and the top below 20, so the 6x6 square always fits inside
        // the 40x30 canvas.
        for (int i = 0; i < count; ++i)
            frames.push_back(square(i % 30, i * 7 % 20, i % 3 == 0));
        return frames;
    };
    struct Case {
        const char* name;
        std::vector<Ref<Image>> frames;
        // Whether the frames after the first must be smaller than the canvas.
        bool cropped;
    };
    // The case with an opaque last frame matters on the second pass: the first frame is mostly
    // transparent, so the last one must clear its background before the loop starts over. Cropping
    // is not required there, since that frame changes every pixel around the square.
    const Case cases[] = {
        { "square moving over a picture", { square(2, 2, true), square(5, 3, true), square(9, 8, true) }, true },
        { "square moving over transparency", { square(2, 2, false), square(5, 3, false), square(20, 20, false) },
            true },
        { "nothing changes", { square(4, 4, true), square(4, 4, true), square(4, 4, true) }, true },
        { "opaque last frame before a transparent first", { square(2, 2, false), square(2, 2, true) }, false },
        { "one frame", { square(3, 3, false) }, false },
        { "many frames, in and out of transparency", wandering(45), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifWriter writer;
        for (const auto& frame : c.frames)
            ASSERT_TRUE(writer.addFrame(frame, 0.1).hasValue());
        auto bytes = writer.encode();
        ASSERT_TRUE(bytes.hasValue()) << bytes.error().toString();

        auto structure = GifStream::scan(bytes.value()).value();
        // Frames that repeat the picture before them must still be written, or their display time
        // would be lost.
        ASSERT_EQ(structure.frames.size(), c.frames.size());
        EXPECT_EQ(structure.frames[0].rect, (IntRect { 0, 0, width, height })) << "the first frame covers the canvas";
        // Squares at (2, 2) and (5, 3) together span columns 2 to 10 and rows 2 to 8, which is 63
        // of the 1200 pixels, so a frame as large as the canvas would mean nothing was cropped.
        if (c.cropped) {
            for (size_t i = 1; i < structure.frames.size(); ++i)
                EXPECT_LT(structure.frames[i].rect.width * structure.frames[i].rect.height, width * height)
                    << "frame " << i << " " << structure.frames[i].rect.toString();
        }

        auto reader = GifReader::create(bytes.value());
        ASSERT_TRUE(reader.hasValue());
        // Two passes are played so that every first frame is also checked on top of the last
        // frame's remains. Index i then runs over both passes, and the modulo below finds the
        // source frame.
        auto played = playWithoutClearing(bytes.value(), 2);
        for (size_t i = 0; i < played.size(); ++i) {
            const Image& expected = *c.frames[i % c.frames.size()];
            auto decoded = reader.value()->frameAt(i % c.frames.size()).value();
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::string where
                        = "shown frame " + std::to_string(i) + " at " + std::to_string(x) + "," + std::to_string(y);
                    ASSERT_EQ(played[i][static_cast<size_t>(y) * width + x], argb(expected.pixelAt(x, y))) << where;
                    // Both sides go through argb, so transparent pixels compare equal whatever
                    // colour they carry.
                    ASSERT_EQ(argb(decoded->pixelAt(x, y)), argb(expected.pixelAt(x, y))) << where;
                }
            }
        }
    }
}

// Photo-like frames need more than one palette's colours: differenced frames under the shared palette stay
// close to the error the quantiser makes on each frame written alone.
TEST(GifWriterTest, DifferencedPhotoFramesStayWithinTheQuantiserError)
{
    const int width = 48, height = 40;
    std::vector<Ref<Image>> frames;
    for (int t = 0; t < 4; ++t) {
        frames.push_back(makeImage(width, height, [t](int x, int y) {
            // The bar is 10 columns wide and moves 8 per frame, so neighbouring bars overlap by 2
            // columns. Every step both covers background and uncovers some that has to be drawn
            // again.
            bool inBar = x >= 8 * t && x < 8 * t + 10;
            // Outside the bar, red depends on x and green on y, so no two pixels share a colour.
            // The first frame alone has 38 * 40 + 40 = 1560 colours, far beyond one palette.
            return inBar ? Pixel { 250, uint8_t(y * 6), 20, 255 }
                         : Pixel { uint8_t(x * 5), uint8_t(y * 6), uint8_t((x * y) % 256), 255 };
        }));
    }
    // Averages the absolute difference over all pixels and the three colour channels. It also
    // demands full alpha, so a hole left by differencing fails even if its colour happens to be
    // close.
    auto meanError = [&](const Image& decoded, const Image& source) {
        double total = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                Pixel a = decoded.pixelAt(x, y), b = source.pixelAt(x, y);
                EXPECT_EQ(a.a, 255);
                total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
        }
        return total / (width * height * 3);
    };
    GifWriter writer;
    for (const auto& frame : frames)
        ASSERT_TRUE(writer.addFrame(frame, 0.1).hasValue());
    auto bytes = writer.encode();
    ASSERT_TRUE(bytes.hasValue()) << bytes.error().toString();
    auto reader = GifReader::create(bytes.value()).value();
    for (size_t i = 0; i < frames.size(); ++i) {
        // A fresh writer holding just this frame gives the baseline: the error of a palette that
        // serves one picture only.
        GifWriter alone;
        ASSERT_TRUE(alone.addFrame(frames[i], 0.1).hasValue());
        auto single = GifReader::create(alone.encode().value()).value();
        double own = meanError(*single->frameAt(0).value(), *frames[i]);
        double animated = meanError(*reader->frameAt(i).value(), *frames[i]);
        // The limit scales with the baseline, as some frames are harder to quantise than others. A
        // frame with an error of 4 alone may reach 5.5 in the animation, and the added 0.5 leaves
        // some room when the baseline is close to zero.
        EXPECT_LE(animated, 1.25 * own + 0.5) << "frame " << i << ", alone " << own;
    }
}
