/*
 * Converts small generated GIFs to MP4 files and reads the videos back to check size, frame times,
 * content and clean-up. Each test makes a GifMP4Writer from GIF bytes, starts convert with an
 * output path, and runs the main loop until the completion reports success or failure. Only then
 * is the file opened, since it is written while the loop runs. Failed conversions must report
 * false and leave no file behind.
 */
#include "media/GifMP4Writer.h"
#include "media/GIF.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/support/GifMediaTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using gif_media_test::gifWithDelays;
using gif_media_test::readVideoFrames;
using media::GifMP4Writer;

// The base supplies the home folder that receives the videos and the main loop that the completion
// arrives on.
class GifMP4WriterTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Converts and runs the main loop until the completion; none when it never came.
    std::optional<bool> convertAndWait(GifMP4Writer& writer, const std::filesystem::path& output)
    {
        // Stays empty until the completion runs, so a conversion that never answers can be told
        // from one that answers false.
        std::optional<bool> result;
        writer.convert(output, [&](bool success) {
            EXPECT_TRUE(loop.isCurrent());
            result = success;
        });
        // The completion writes to a local variable by reference, so the wait has to happen before
        // this method returns.
        loop.runUntil([&] { return result.has_value(); });
        return result;
    }
};

TEST_F(GifMP4WriterTest, TheVideoTakesTheFirstFrameRoundedDownToSixteensAndEveryFrameFillsIt)
{
    struct Case {
        gfx::IntSize gif;
        gfx::IntSize video;
    };
    // Each side goes down to a multiple of 16: 100 becomes 96, 75 becomes 64 and 270 becomes 256,
    // while 480 already fits. A side of 10 would go down to 0, so 16 is the least.
    const Case cases[] = { { { 100, 75 }, { 96, 64 } }, { { 10, 10 }, { 16, 16 } }, { { 480, 270 }, { 480, 256 } } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gif.toString());
        auto writer = GifMP4Writer::create(gifWithDelays(c.gif, { 0.1, 0.1 }));
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->videoSize(), c.video);
        auto output = home.path() / "size.mp4";
        // Comparing with true fails both for a false answer and for no answer at all.
        ASSERT_EQ(convertAndWait(*writer, output), true);
        auto frames = readVideoFrames(output);
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].image->pixelSize(), c.video);
    }
    // 100x75 drawn at 0.96 is 96x72 from y = -4: the white quarter ends at row 32, not at the video's half.
    auto writer = GifMP4Writer::create(gifWithDelays({ 100, 75 }, { 0.1 }));
    auto output = home.path() / "crop.mp4";
    ASSERT_EQ(convertAndWait(*writer, output), true);
    auto frames = readVideoFrames(output);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(av::testing::isWhiteAt(*frames[0].image, 20, 28));
    EXPECT_EQ(av::testing::frameIndexAt(*frames[0].image, 20, 36), 0);
}

TEST_F(GifMP4WriterTest, EachFrameStartsWhenThoseBeforeItHaveBeenShown)
{
    struct Case {
        const char* name;
        std::vector<double> delays;
        std::vector<int64_t> ticks;
        int64_t durationTicks;
    };
    // Times count in 600ths of a second. In the mixed case 0.1 s is 60 ticks and 0.2 s is 120, so
    // the frames start at 0, 60 and 180; the last one lasts 0.05 s, or 30 ticks, which ends the
    // video at 210.
    const Case cases[] = {
        { "mixed", { 0.1, 0.2, 0.05 }, { 0, 60, 180 }, 210 },
        { "equal", { 0.25, 0.25, 0.25 }, { 0, 150, 300 }, 450 },
        { "one frame", { 0.5 }, { 0 }, 300 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto writer = GifMP4Writer::create(gifWithDelays({ 32, 32 }, c.delays));
        auto output = home.path() / "times.mp4";
        ASSERT_EQ(convertAndWait(*writer, output), true);
        auto frames = readVideoFrames(output);
        // Stops here on a wrong count, because the loop uses the same index for the frames and the
        // expected ticks.
        ASSERT_EQ(frames.size(), c.ticks.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].time, av::Time(c.ticks[i], 600)) << i << ": " << frames[i].time.toString();
            // The picture itself tells its place in the GIF, so right times on swapped frames
            // would still fail.
            EXPECT_EQ(av::testing::frameIndexOf(*frames[i].image), static_cast<int>(i));
        }
        // The last frame's delay counts towards the length; without it the video of one frame
        // would last no time instead of 300 ticks.
        EXPECT_EQ(av::Asset::open(output).value()->duration(), av::Time(c.durationTicks, 600));
    }
}

TEST_F(GifMP4WriterTest, AConvertedGifHoldsNoFrames)
{
    auto writer = GifMP4Writer::create(gifWithDelays({ 32, 32 }, std::vector<double>(40, 0.1)));
    ASSERT_TRUE(writer);
    ASSERT_EQ(convertAndWait(*writer, home.path() / "long.mp4"), true);
    EXPECT_EQ(readVideoFrames(home.path() / "long.mp4").size(), 40u);
    // Lets decoding that is still queued finish before the held frames are counted.
    media::GIF::getFrameQueue().sync([] {});
    EXPECT_EQ(writer->gif()->heldFrameCountForTesting(), 0u) << "each frame went once it was written";
}

TEST_F(GifMP4WriterTest, AnEarlierFileIsReplaced)
{
    auto output = home.path() / "app_temp_video.mp4";
    // Puts unreadable content at the output path first, so reading two frames afterwards proves
    // that it was replaced.
    av::testing::writeBytes(output, "not a video");
    auto writer = GifMP4Writer::create(gifWithDelays({ 32, 32 }, { 0.1, 0.1 }));
    ASSERT_EQ(convertAndWait(*writer, output), true);
    EXPECT_EQ(writer->outputURL(), output);
    EXPECT_EQ(readVideoFrames(output).size(), 2u);
}

TEST_F(GifMP4WriterTest, FailuresCompleteWithFalse)
{
    // No folder to write into: false before convert returns, nothing written.
    auto writer = GifMP4Writer::create(gifWithDelays({ 32, 32 }, { 0.1 }));
    std::optional<bool> immediate;
    // The loop is not run here: the answer must already be there when convert returns.
    writer->convert(home.path() / "missing" / "out.mp4", [&](bool success) { immediate = success; });
    EXPECT_EQ(immediate, false);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "missing"));

    // A frame that cannot be decoded ends the conversion with false instead of waiting for it.
    using editor_export_test::makeGifBytes;
    // The second of three frames is damaged, so the failure comes after a frame that decodes, and
    // the unfinished file must still go.
    auto damaged = GifMP4Writer::create(makeGifBytes({ { 0, 10 }, { 1, 10, true }, { 2, 10 } }));
    ASSERT_TRUE(damaged);
    EXPECT_EQ(convertAndWait(*damaged, home.path() / "damaged.mp4"), false);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "damaged.mp4"));

    // Data without a frame is no GIF to convert.
    EXPECT_FALSE(
        GifMP4Writer::create(std::vector<uint8_t> { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B }));
}

} // namespace
