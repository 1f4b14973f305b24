/*
 * Checks how media::GIF reads delays, decodes frames and lets them go, and how a still picture is
 * taken from image bytes. The GIFs are built in memory by makeGifBytes, each frame given a colour
 * index, a delay and optionally a damage mark, so a pixel tells which frame came back. Decoding
 * runs on the shared frame queue, so the tests sync with that queue before they look at held
 * frames.
 */
#include "media/GIF.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/platform/av/AvTestSupport.h"

namespace {

using editor_export_test::GifFrameSpec;
using editor_export_test::makeGifBytes;

TEST(GIFTest, FrameTimesFollowTheStatedDelays)
{
    struct Case {
        const char* name;
        std::optional<int> centiseconds;
        double seconds;
    };
    // Delays of 0 and 1 hundredths become 0.1 s, while 2 and 7 are kept as 0.02 s and 0.07 s. A
    // frame with no delay at all gets 0.02 s, so it is not treated like a stated 0.
    const Case cases[] = {
        { "stated 0", 0, 0.1 },
        { "stated 0.01", 1, 0.1 },
        { "stated 0.02", 2, 0.02 },
        { "stated 0.07", 7, 0.07 },
        { "none stated", std::nullopt, 0.02 },
    };
    std::vector<GifFrameSpec> frames;
    // The index is worked out before the frame is added, so frame i has colour i % 4; the pixel
    // check below relies on this.
    for (const auto& c : cases)
        frames.push_back({ static_cast<int>(frames.size() % 4), c.centiseconds });
    auto gif = media::GIF::create(makeGifBytes(frames));
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frameCount(), std::size(cases));
    ASSERT_EQ(gif->frameDurations().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_DOUBLE_EQ(gif->frameDurations()[i], cases[i].seconds);
    }
    // The frame queue decodes every frame in order, each as shown at its index.
    media::GIF::getFrameQueue().sync([] {});
    for (size_t i = 0; i < gif->frameCount(); ++i) {
        auto frame = gif->frame(i);
        ASSERT_TRUE(frame) << i;
        auto pixel = frame->pixelAt(0, 0);
        // Red, green, blue and white for indices 0 to 3; the fifth frame, i = 4, is red again.
        const uint8_t expected[4][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
        EXPECT_EQ((std::array<uint8_t, 3> { pixel.r, pixel.g, pixel.b }),
            (std::array<uint8_t, 3> { expected[i % 4][0], expected[i % 4][1], expected[i % 4][2] }))
            << i;
    }
}

// A long GIF is decoded only a few frames ahead of the one taken, and taken frames are let go.
TEST(GIFTest, OnlyAFewFramesAheadOfTheTakenOneAreHeld)
{
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back({ i % 4, 10 });
    auto gif = media::GIF::create(makeGifBytes(frames));
    ASSERT_TRUE(gif);
    media::GIF::getFrameQueue().sync([] {});
    // With nothing taken yet, decoding stops at exactly kDecodeAhead of the 40 frames.
    EXPECT_EQ(gif->heldFrameCountForTesting(), media::GIF::kDecodeAhead);
    for (size_t i = 0; i < 10; ++i) {
        auto taken = gif->takeFrame(i);
        ASSERT_TRUE(taken.hasValue()) << i;
        // The red channel alone of the four colours: only red and white have 255 there.
        const int expected[4] = { 255, 0, 0, 255 };
        EXPECT_EQ(taken.value()->pixelAt(0, 0).r, expected[i % 4]) << i;
    }
    // Waits for queued decoding again, so that the count is steady and frame 10 has had its turn.
    media::GIF::getFrameQueue().sync([] {});
    EXPECT_LE(gif->heldFrameCountForTesting(), media::GIF::kDecodeAhead);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_FALSE(gif->frame(i)) << "frame " << i << " was let go";
    EXPECT_TRUE(gif->frame(10)) << "the next ones are ready";
    // Every frame taken: nothing is held.
    for (size_t i = 10; i < gif->frameCount(); ++i)
        ASSERT_TRUE(gif->takeFrame(i).hasValue()) << i;
    media::GIF::getFrameQueue().sync([] {});
    EXPECT_EQ(gif->heldFrameCountForTesting(), 0u);
    // An index one past the last frame gives a failed result.
    EXPECT_FALSE(gif->takeFrame(gif->frameCount()).hasValue());
}

TEST(GIFTest, OnlyGifDataOpens)
{
    auto png = gfx::encodePng(*av::testing::makeFrame({ 8, 8 }, 1)).value();
    // The signature alone, with no picture size and no frame after it.
    const std::vector<uint8_t> header { 'G', 'I', 'F', '8', '9', 'a' };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = { { "png", png }, { "empty", {} }, { "header only", header } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(media::GIF::create(c.data));
    }
    // The counterpart to the refusals: a single sound frame is enough to open.
    EXPECT_EQ(media::GIF::create(makeGifBytes({ { 2, 10 } }))->frameCount(), 1u);
}

TEST(GIFTest, TheStillIsTheFirstFrameThatDecodes)
{
    auto png = gfx::encodePng(*av::testing::makeFrame({ 8, 6 }, 1)).value();
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::optional<std::array<uint8_t, 3>> colour;
    };
    // With frame one damaged, the still comes from the second frame, colour index 2, which is
    // blue. No colour means that no still is expected.
    const Case cases[] = {
        { "first frame", makeGifBytes({ { 1, 10 }, { 2, 10 } }), std::array<uint8_t, 3> { 0, 255, 0 } },
        { "first frame damaged", makeGifBytes({ { 1, 10, true }, { 2, 10 } }), std::array<uint8_t, 3> { 0, 0, 255 } },
        { "every frame damaged", makeGifBytes({ { 1, 10, true }, { 2, 10, true } }), std::nullopt },
        { "not an image", { 'n', 'o', 'p', 'e' }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto still = media::getStaticGifFrom(c.data);
        ASSERT_EQ(still != nullptr, c.colour.has_value());
        if (!still)
            continue;
        auto pixel = still->pixelAt(1, 1);
        EXPECT_EQ((std::array<uint8_t, 3> { pixel.r, pixel.g, pixel.b }), *c.colour);
    }
    // A PNG is accepted here although GIF::create refuses one, and it keeps its size of 8 x 6.
    auto picture = media::getStaticGifFrom(png);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelSize(), gfx::IntSize(8, 6));
}

} // namespace
