/*
 * Converts small generated clips to GIFs and reads the results back to check frame count, delays,
 * size, loop count, colour tables and total length. Each clip's frames carry their own index as a
 * picture, so a test can tell which video frame a GIF frame came from. Some tests call the
 * converter directly and get the outcome as a return value. Others start it with a completion and
 * run the main loop until the outcome, and any progress before it, has arrived. Failures and
 * cancels must leave neither a GIF nor a partly written file in the home folder.
 */
#include "platform/kit/VideoToGif.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifStream.h"
#include "platform/kit/GifToVideo.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using av::testing::ClipSpec;
using kit::VideoToGif;

class VideoToGifTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Writes the clip into the home folder. A failed write is recorded but does not stop the test,
    // so the path comes back either way. Two clips in one test need different names, or they share
    // one file.
    std::filesystem::path clip(const ClipSpec& spec, const std::string& name = "video.mp4")
    {
        std::filesystem::path file = home.path() / name;
        EXPECT_TRUE(av::testing::writeClip(file, spec).hasValue());
        return file;
    }

    static Ref<gfx::GifReader> readGif(const std::filesystem::path& file)
    {
        std::string bytes = av::testing::readBytes(file);
        auto reader = gfx::GifReader::create(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_TRUE(reader.hasValue());
        // Null after a failed read, which is why most callers assert on the result before using
        // it.
        return reader.hasValue() ? reader.value() : nullptr;
    }

    // A clip of `frames` frames at `framesPerSecond` made into NAME.gif in the home folder.
    base::Expected<std::filesystem::path> gifOf(int frames, int framesPerSecond, const std::string& name)
    {
        ClipSpec spec;
        spec.frameCount = frames;
        spec.framesPerSecond = framesPerSecond;
        VideoToGif::Request request;
        request.sourceUrl = clip(spec, name + ".mp4");
        request.destinationUrl = home.path() / (name + ".gif");
        return VideoToGif::makeGif(request);
    }
};

TEST_F(VideoToGifTest, FramesAreEvenlySpacedAtTheVideoRateAndLoopForever)
{
    auto made = gifOf(20, 10, "out");
    ASSERT_TRUE(made.hasValue()) << made.error().toString();
    EXPECT_EQ(made.value(), home.path() / "out.gif");

    Ref<gfx::GifReader> gif = readGif(made.value());
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->canvasSize(), gfx::IntSize(64, 48));
    EXPECT_EQ(gif->loopCount(), 0);
    ASSERT_EQ(gif->frameCount(), 20u);
    for (size_t i = 0; i < gif->frameCount(); ++i) {
        SCOPED_TRACE(i);
        // Ten frames a second gives 1/10 s, a whole 10 centiseconds, so the delay can be compared
        // exactly.
        EXPECT_EQ(gif->unclampedDelayTime(i), 0.1);
        // Frame i of the GIF must show frame i of the clip: at an equal rate nothing is skipped or
        // repeated.
        EXPECT_EQ(av::testing::frameIndexOf(*gif->frameAt(i).value()), static_cast<int>(i));
    }
}

TEST_F(VideoToGifTest, RateAndSizeFollowTheRequest)
{
    struct Case {
        const char* name;
        int videoRate;
        std::optional<double> rate;
        VideoToGif::ScalePreset preset;
        gfx::AffineTransform transform;
        size_t frames;
        double delay;
        gfx::IntSize size;
        std::vector<int> shownFrames;
    };
    // The chosen rate of 5 takes every sixth frame of a 30 fps clip, hence 0, 6, 12, 18, 24, and
    // the medium preset halves 64 x 48 to 32 x 24. A rate of 3 gives 1/3 s, stored as 0.33 because
    // GIF delays are whole centiseconds. The portrait transform sends (x, y) to (48 - y, x), a
    // quarter turn that makes 64 x 48 into 48 x 64.
    const Case cases[] = {
        // One second of video at 2 fps: the rate is raised to 4, frames 0, 0.25, 0.5 and 0.75 s.
        { "slow video", 2, std::nullopt, VideoToGif::ScalePreset::Original, {}, 4, 0.25, { 64, 48 }, { 0, 0, 1, 1 } },
        { "chosen rate", 30, 5.0, VideoToGif::ScalePreset::Medium, {}, 5, 0.2, { 32, 24 }, { 0, 6, 12, 18, 24 } },
        { "portrait", 30, 3.0, VideoToGif::ScalePreset::Original, { 0, 1, -1, 0, 48, 0 }, 3, 0.33, { 48, 64 }, {} },
    };
    int fileNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSpec spec;
        spec.framesPerSecond = c.videoRate;
        // As many frames as the rate, so each clip lasts one second and the expected frame count
        // equals the GIF's rate.
        spec.frameCount = c.videoRate;
        spec.transform = c.transform;
        VideoToGif::Request request;
        // No destination is set in this request, so the GIF is expected in the tmp folder under
        // home, as checked below.
        request.sourceUrl = clip(spec, "video" + std::to_string(fileNumber++) + ".mp4");
        request.frameRate = c.rate;
        request.scalePreset = c.preset;
        request.loopCount = 2;
        auto made = VideoToGif::makeGif(request);
        ASSERT_TRUE(made.hasValue()) << made.error().toString();
        EXPECT_EQ(made.value().parent_path(), home.path() / "tmp");
        Ref<gfx::GifReader> gif = readGif(made.value());
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->loopCount(), 2);
        EXPECT_EQ(gif->canvasSize(), c.size);
        ASSERT_EQ(gif->frameCount(), c.frames);
        EXPECT_EQ(gif->unclampedDelayTime(0), c.delay);
        // The portrait case lists no frames, so this loop does nothing for it and its turn is
        // checked by one point further down.
        for (size_t i = 0; i < c.shownFrames.size(); ++i)
            EXPECT_EQ(av::testing::frameIndexOf(*gif->frameAt(i).value()), c.shownFrames[i]) << i;
        // Only the portrait case is taller than wide. Its point (40, 8) comes from (8, 8) of the
        // unturned clip, since 48 - 8 = 40, so a missing or opposite turn would put another part
        // of the picture there.
        if (c.size.width < c.size.height) {
            EXPECT_TRUE(av::testing::isWhiteAt(*gif->frameAt(0).value(), 40, 8));
        }
    }
}

TEST_F(VideoToGifTest, TheGifLastsWhatTheVideoLasts)
{
    // Three frames at 30 fps share 10 centiseconds. Rounded one by one they would get 3 each, and
    // 60 frames would last 1.8 s instead of 2. The 60 fps clip also lasts 2 s, which at 50 frames
    // a second makes 100 GIF frames.
    struct Case {
        int framesPerSecond;
        int frames;
        // What the GIF holds: content faster than GIF plays is sampled at 50 frames a second.
        int gifFrames;
    };
    // 1/30 s does not fall on a centisecond: each frame's rounding is carried into the next.
    const Case cases[] = { { 30, 60, 60 }, { 30, 120, 120 }, { 24, 48, 48 }, { 60, 120, 100 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames at " + std::to_string(c.framesPerSecond) + " fps");
        auto made
            = gifOf(c.frames, c.framesPerSecond, std::to_string(c.frames) + "-at-" + std::to_string(c.framesPerSecond));
        ASSERT_TRUE(made.hasValue()) << made.error().toString();
        auto probed = av::testing::probe(made.value());
        // Both keys are checked before they are read: a missing duration would read as an empty
        // string, on which std::stod throws.
        ASSERT_TRUE(probed.count("nb_read_frames") && probed.count("duration")) << "ffprobe could not read the GIF";
        EXPECT_EQ(probed["nb_read_frames"], std::to_string(c.gifFrames));
        // The length may be off by one centisecond, the smallest step a GIF delay has; the tiny
        // extra absorbs floating point error in the subtraction.
        EXPECT_NEAR(std::stod(probed["duration"]), double(c.frames) / c.framesPerSecond, 0.01 + 1e-9);
    }
}

// A movie made from GIF frames (as a GIF handed to the app becomes one) keeps every frame: taken at its own
// times each keeps its delay; taken at the nominal rate, 200/17 held in a float, the last one is not lost.
TEST_F(VideoToGifTest, MoviesOfGifFramesKeepEveryFrame)
{
    // Twelve frames of 8 and twelve of 9 centiseconds last 204 in all, so the mean rate is 24 /
    // 2.04 = 200/17 frames a second.
    std::vector<int> alternating;
    for (int i = 0; i < 24; ++i)
        alternating.push_back(i % 2 ? 9 : 8);
    struct Case {
        const char* name;
        std::vector<int> centiseconds;
        bool keepsFrameTimes;
    };
    const Case cases[] = {
        { "alternating 8 and 9 cs at the nominal rate", alternating, false },
        { "alternating 8 and 9 cs at their own times", alternating, true },
        { "uneven delays at their own times", { 2, 10, 3, 50, 7, 25, 4 }, true },
    };
    int fileNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<kit::GifToVideo::Frame> frames;
        int total = 0;
        for (size_t i = 0; i < c.centiseconds.size(); ++i) {
            // The frame's picture encodes its position i, and its delay goes from centiseconds to
            // seconds, as in 9 to 0.09.
            frames.push_back({ av::testing::makeFrame({ 64, 48 }, static_cast<int>(i)), c.centiseconds[i] / 100.0 });
            total += c.centiseconds[i];
        }
        std::string name = "gif-frames" + std::to_string(fileNumber++);
        ASSERT_TRUE(kit::GifToVideo::writeVideo(frames, home.path() / (name + ".mp4")).hasValue());
        VideoToGif::Request request;
        request.sourceUrl = home.path() / (name + ".mp4");
        request.destinationUrl = home.path() / (name + ".gif");
        request.keepsFrameTimes = c.keepsFrameTimes;
        auto made = VideoToGif::makeGif(request);
        ASSERT_TRUE(made.hasValue()) << made.error().toString();
        Ref<gfx::GifReader> gif = readGif(made.value());
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->frameCount(), c.centiseconds.size());
        int written = 0;
        for (size_t i = 0; i < gif->frameCount(); ++i) {
            // Rounded rather than cut, because a delay such as 0.07 times 100 need not come out as
            // exactly 7 in a double.
            int delay = static_cast<int>(std::lround(*gif->unclampedDelayTime(i) * 100));
            written += delay;
            // At the nominal rate the 8s and 9s need not fall where they were, so only the frame
            // count and the total are checked for that case.
            if (c.keepsFrameTimes) {
                EXPECT_EQ(delay, c.centiseconds[i]) << "frame " << i;
                EXPECT_EQ(av::testing::frameIndexOf(*gif->frameAt(i).value()), static_cast<int>(i));
            }
        }
        // The whole GIF may differ from its source by one centisecond, however many frames it has.
        EXPECT_NEAR(written, total, 1);
    }
}

TEST_F(VideoToGifTest, BadMoviesFailThroughTheCompletionOnMain)
{
    ClipSpec spec;
    // One frame at 30 fps lasts 1/30 s, while the request below asks for 4 frames a second, that
    // is 0.25 s for each.
    spec.frameCount = 1;
    spec.framesPerSecond = 30;
    std::filesystem::path tooShort = clip(spec, "short.mp4");
    std::filesystem::path garbage = home.path() / "garbage.mp4";
    av::testing::writeBytes(garbage, "definitely not a movie");
    // Its index is in front, so it opens, but the frames it lists run past the end of the file.
    ClipSpec longSpec;
    longSpec.frameCount = 60;
    longSpec.size = { 160, 120 };
    longSpec.optimizeForNetworkUse = true;
    std::string whole = av::testing::readBytes(clip(longSpec, "whole.mp4"));
    std::filesystem::path cut = home.path() / "cut.mp4";
    av::testing::writeBytes(cut, whole.substr(0, whole.size() / 2));
    // All four sources aim at the same out.gif. Each round checks that the file is absent, so a
    // file left by one source would show up at once.
    for (const auto& source : { tooShort, garbage, cut, home.path() / "missing.mp4" }) {
        SCOPED_TRACE(source.filename().string());
        VideoToGif::Request request;
        request.sourceUrl = source;
        request.frameRate = 4;
        request.destinationUrl = home.path() / "out.gif";
        std::optional<base::Expected<std::filesystem::path>> result;
        VideoToGif::createGif(request, [&](base::Expected<std::filesystem::path> outcome) {
            // The completion has to run on the main loop, wherever the work was done.
            EXPECT_TRUE(loop.isCurrent());
            result = std::move(outcome);
        });
        // Running the loop is what delivers the completion; until then the result stays empty.
        ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->hasValue());
        EXPECT_FALSE(std::filesystem::exists(home.path() / "out.gif"));
    }
    // Looks at the folder once after all the failures, so a partial file left by any of them is
    // found.
    for (const std::string& name : av::testing::filesIn(home.path()))
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(VideoToGifTest, ACompletedGifArrivesOnMain)
{
    ClipSpec spec;
    spec.frameCount = 8;
    VideoToGif::Request request;
    request.sourceUrl = clip(spec);
    std::optional<base::Expected<std::filesystem::path>> result;
    // Neither a rate nor a destination is set, so this takes the defaults and reads the file from
    // the path in the outcome.
    VideoToGif::createGif(request, [&](base::Expected<std::filesystem::path> outcome) { result = std::move(outcome); });
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->hasValue());
    EXPECT_EQ(readGif(result->value())->frameCount(), 8u);
}

// The share made reaches the main queue as the batches are written, rising to the whole, whether frames are sampled
// or kept; a cancel between frames (here once the first batch is written) ends the making with no file left.
TEST_F(VideoToGifTest, ProgressArrivesOnMainAndACancelLeavesNoFile)
{
    ClipSpec spec;
    spec.frameCount = 40;
    std::filesystem::path source = clip(spec);
    for (bool keepsFrameTimes : { false, true }) {
        for (bool cancelling : { false, true }) {
            SCOPED_TRACE(
                std::string(keepsFrameTimes ? "kept frames" : "sampled frames") + (cancelling ? ", cancelled" : ""));
            // Shared and atomic because the request, the hook and this test all hold the flag, and
            // the hook may set it from the thread that writes while another reads it.
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            VideoToGif::Request request;
            request.sourceUrl = source;
            request.keepsFrameTimes = keepsFrameTimes;
            request.destinationUrl = home.path() / "out.gif";
            request.cancelled = cancelled;
            std::vector<double> shares;
            // Captures locals by reference, which works because the loop below is run until the
            // outcome arrives, after the last share.
            request.progress = [&](double made) {
                EXPECT_TRUE(loop.isCurrent());
                shares.push_back(made);
            };
            // The registration is kept in a local so that it spans the whole making. When nothing
            // is to be cancelled an empty one takes its place, and no hook is installed.
            auto cancelAtFirstBatch = cancelling
                ? VideoToGif::batchWrittenHook().install([cancelled](double) { cancelled->store(true); })
                : base::Installed<VideoToGif::BatchWritten, std::mutex>::Registration {};
            std::optional<base::Expected<std::filesystem::path>> result;
            VideoToGif::createGif(
                request, [&](base::Expected<std::filesystem::path> outcome) { result = std::move(outcome); });
            ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
            // The shares are checked as soon as the outcome is in, so they must all have reached
            // the main loop before it.
            ASSERT_FALSE(shares.empty());
            EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
            // The first report comes after some frames are written, so it is already above zero.
            EXPECT_GT(shares.front(), 0.0);
            if (cancelling) {
                ASSERT_FALSE(result->hasValue());
                EXPECT_EQ(result->error().code, base::ErrorCode::Cancelled);
                // The flag is set once the first batch is written. That batch is still reported,
                // and the cancel is noticed before a second one is, which leaves exactly one
                // share.
                EXPECT_EQ(shares.size(), 1u) << "the making stopped at the cancel";
                EXPECT_FALSE(std::filesystem::exists(home.path() / "out.gif"));
            } else {
                ASSERT_TRUE(result->hasValue()) << result->error().toString();
                EXPECT_DOUBLE_EQ(shares.back(), 1.0);
                // Removed so that the cancelled round that follows, which uses the same path,
                // starts without a file and can tell that none was made.
                std::filesystem::remove(result->value());
            }
            for (const std::string& name : av::testing::filesIn(home.path()))
                EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        }
    }
}

// The first frame's palette is the file's colour table, so that frame (and those after it that fit the same
// palette) carries no table of its own.
TEST_F(VideoToGifTest, TheFirstPaletteIsTheFileColourTable)
{
    auto made = gifOf(12, 12, "scene");
    ASSERT_TRUE(made.hasValue()) << made.error().toString();
    std::string text = av::testing::readBytes(made.value());
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The header takes 6 bytes and the screen descriptor after it 7, so byte 10, the descriptor's
    // flags, is there to be read.
    ASSERT_GT(bytes.size(), 13u);
    EXPECT_TRUE(bytes[10] & 0x80) << "the file has a colour table";
    auto structure = gfx::GifStream::scan(bytes);
    ASSERT_TRUE(structure.hasValue()) << structure.error().toString();
    ASSERT_EQ(structure.value().frames.size(), 12u);
    // A frame's record opens with one marker byte and four 16-bit values for its position and
    // size. Its flags are therefore at offset 1 + 8 = 9, and the top bit says whether a colour
    // table of its own follows.
    EXPECT_FALSE(bytes.at(structure.value().frames[0].offset + 9) & 0x80) << "the first frame has its own table";
    Ref<gfx::GifReader> gif = readGif(made.value());
    ASSERT_TRUE(gif);
    // Sharing the first palette must not spoil the later frames: each one still has to be
    // recognisable as its own index.
    for (size_t i = 0; i < gif->frameCount(); ++i)
        EXPECT_EQ(av::testing::frameIndexOf(*gif->frameAt(i).value()), static_cast<int>(i)) << i;
}

} // namespace
