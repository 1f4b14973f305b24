/*
 * Tests the conversion of GIF bytes to an MP4 file, first in its separate steps and then as a
 * whole. The frame list, video size and frame rate are checked by calling the converter's static
 * functions directly. Whole conversions go through the fixture, which runs the main loop until the
 * completion arrives; the tests then read the written video back or check the error. GIFs are
 * built in memory with chosen delays, and output paths lie under the fixture's home directory.
 */
#include "media/GIFConverter.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "tests/support/GifMediaTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using gif_media_test::gifWithDelays;
using gif_media_test::readVideoFrames;
using media::GIFConverter;

class GIFConverterTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Converts and runs the main loop until the completion: nothing on success, else the error.
    std::optional<base::Error> convertAndWait(
        const std::vector<uint8_t>& gif, float speed, gfx::Size size, int repeat, const std::filesystem::path& output)
    {
        bool done = false;
        std::optional<base::Error> result;
        // A local, so it has to outlive the conversion; the loop below runs until the completion
        // has set done.
        GIFConverter converter;
        converter.convertGIFToMP4(gif, speed, size, repeat, output.string(), [&](std::optional<base::Error> error) {
            // The completion must arrive on the main loop, whichever thread does the converting.
            EXPECT_TRUE(loop.isCurrent());
            result = std::move(error);
            done = true;
        });
        EXPECT_TRUE(loop.runUntil([&] { return done; }));
        return result;
    }
};

TEST_F(GIFConverterTest, TheFrameListRepeatsAndCountsEveryDelay)
{
    // Eight delays of 0.25 s make 2 s a pass, so two passes give 16 frames and 4 s.
    auto gif = gifWithDelays({ 20, 10 }, std::vector<double>(8, 0.25));
    struct Case {
        // The total number of passes. The repeat argument of convertGIFToMP4 counts extra ones
        // instead: 1 there gives 16 frames.
        int plays;
        size_t frames;
        double seconds;
    };
    for (const Case& c : { Case { 1, 8, 2.0 }, Case { 2, 16, 4.0 }, Case { 3, 24, 6.0 } }) {
        SCOPED_TRACE(c.plays);
        auto list = GIFConverter::loadGIFData(gif, {}, c.plays);
        ASSERT_EQ(list.frames.size(), c.frames);
        EXPECT_DOUBLE_EQ(list.animationTime, c.seconds);
        // Index 0 for a single pass, otherwise 8, the first frame of the second pass.
        EXPECT_EQ(list.frames[8 % c.frames]->pixelSize(), gfx::IntSize(20, 10));
    }
    // Bytes that are no GIF give an empty list.
    EXPECT_TRUE(GIFConverter::loadGIFData(std::vector<uint8_t> { 1, 2, 3 }, {}, 2).frames.empty());
}

TEST_F(GIFConverterTest, ResizedFramesKeepTheirAspectCentred)
{
    // A 200x100 frame in 100x100 is drawn 100x50 at y = 25; a 100x200 one 50x100 at x = 25.
    struct Case {
        gfx::IntSize gif;
        gfx::Point inside;
        // A negative x means there is no outside point, as for the square GIF that fills the whole
        // frame.
        gfx::Point outside;
    };
    const Case cases[] = { { { 200, 100 }, { 50, 26 }, { 50, 20 } }, { { 100, 200 }, { 26, 50 }, { 20, 50 } },
        { { 40, 40 }, { 1, 1 }, { -1, -1 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gif.toString());
        auto list = GIFConverter::loadGIFData(gifWithDelays(c.gif, { 0.1 }), { 100, 100 }, 1);
        ASSERT_EQ(list.frames.size(), 1u);
        ASSERT_EQ(list.frames[0]->pixelSize(), gfx::IntSize(100, 100));
        // The inside points lie one texel past the edge at 25, so a picture shifted further in
        // would fail; the outside points at 20 lie in the transparent margin.
        EXPECT_EQ(list.frames[0]->pixelAt(int(c.inside.x), int(c.inside.y)).a, 255);
        if (c.outside.x >= 0) {
            EXPECT_EQ(list.frames[0]->pixelAt(int(c.outside.x), int(c.outside.y)).a, 0);
        }
    }
}

TEST_F(GIFConverterTest, SizeAndFrameRateRules)
{
    // Each side goes to the nearest multiple of 16, halves upwards: 100 / 16 = 6.25 gives 96, 75 /
    // 16 = 4.69 gives 80, and 8 gives 16. 7 falls to 0.
    EXPECT_EQ(GIFConverter::videoSizeFor({ 100, 75 }), gfx::IntSize(96, 80));
    EXPECT_EQ(GIFConverter::videoSizeFor({ 8, 24 }), gfx::IntSize(16, 32));
    EXPECT_EQ(GIFConverter::videoSizeFor({ 7, 7 }), gfx::IntSize(0, 0));
    struct Case {
        size_t frames;
        double seconds;
        float speed;
        int fps;
    };
    const Case cases[] = {
        { 8, 2.0, 1, 4 }, { 16, 4.0, 1, 4 }, { 8, 2.0, 2, 8 }, { 5, 1.5, 1, 3 }, // cut, not rounded
        { 3, 0, 1, 0 }, // no time: no rate
        { 1, 2.0, 1, 0 }, // below one frame a second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " in " + std::to_string(c.seconds));
        // Frames over seconds times speed, cut to a whole number: 8 / 2.0 x 2 = 8, while 1 / 2.0 =
        // 0.5 gives 0.
        EXPECT_EQ(GIFConverter::framesPerSecond(c.frames, c.seconds, c.speed), c.fps);
    }
}

TEST_F(GIFConverterTest, FramesGoOutAtOneConstantRate)
{
    auto gif = gifWithDelays({ 40, 24 }, std::vector<double>(8, 0.25));
    struct Case {
        const char* name;
        float speed;
        int repeat;
        size_t frames;
        // Ticks of 1/600 s between frames. 8 frames in 2 s are 4 a second, so 600 / 4 = 150;
        // double speed halves that to 75. A speed of 0 leaves the timing unchanged.
        int64_t stepTicks;
    };
    const Case cases[] = { { "as is", 0, 0, 8, 150 }, { "repeated", 0, 1, 16, 150 }, { "twice as fast", 2, 0, 8, 75 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto output = home.path() / (std::string(c.name) + ".mp4");
        auto error = convertAndWait(gif, c.speed, {}, c.repeat, output);
        ASSERT_FALSE(error) << error->toString();
        auto frames = readVideoFrames(output);
        ASSERT_EQ(frames.size(), c.frames);
        // No size was asked for, so the GIF's own 40 x 24 is rounded to multiples of 16.
        EXPECT_EQ(frames[0].image->pixelSize(), gfx::IntSize(48, 32));
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i].time, av::Time(int64_t(i) * c.stepTicks, 600)) << i;
        // The video ends on the GIF's eighth frame, also when it repeats.
        EXPECT_EQ(av::testing::frameIndexOf(*frames.back().image), 7);
    }
}

TEST_F(GIFConverterTest, FailuresReportAnError)
{
    auto existing = home.path() / "existing.mp4";
    av::testing::writeBytes(existing, "keep");
    auto error = convertAndWait(gifWithDelays({ 32, 32 }, { 0.1 }), 1, {}, 0, existing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, GIFConverter::kOutputExistsMessage);
    // An existing output is refused, not overwritten, and its content stays as it was.
    EXPECT_EQ(av::testing::readBytes(existing), "keep");

    struct Case {
        const char* name;
        std::vector<uint8_t> gif;
        gfx::Size size;
        float speed;
        std::filesystem::path output;
    };
    // The causes differ: a side of 7 rounds to 0, a delay of 0 gives no rate, one frame in 2 s is
    // cut to a rate of 0, three bytes are no GIF, and the directory "none" was never created.
    const Case cases[] = {
        { "size rounds to nothing", gifWithDelays({ 32, 32 }, { 0.1 }), { 7, 7 }, 1, home.path() / "a.mp4" },
        { "no time, no rate", gifWithDelays({ 32, 32 }, { 0 }), {}, 1, home.path() / "b.mp4" },
        { "slower than a frame a second", gifWithDelays({ 32, 32 }, { 2 }), {}, 1, home.path() / "c.mp4" },
        { "not a GIF", { 1, 2, 3 }, {}, 1, home.path() / "d.mp4" },
        { "cannot be written", gifWithDelays({ 32, 32 }, { 0.1 }), {}, 1, home.path() / "none" / "e.mp4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(convertAndWait(c.gif, c.speed, c.size, 0, c.output));
        // A failed conversion must not leave a file behind.
        EXPECT_FALSE(std::filesystem::exists(c.output));
    }
}

} // namespace
