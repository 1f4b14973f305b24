/*
 * Converts GIFs and hand-built frame lists to MP4 files, then reads the files back to check frame
 * times, picture contents and total duration. Each picture is made from an index that can be
 * recovered from the decoded frame, so order can be checked after lossy encoding. The asynchronous
 * path reports through a completion on the main loop, which a test has to run for the result to
 * arrive; writeVideo returns its result directly. Failure, replacement of an existing file and the
 * order of queued conversions are covered too.
 */
#include "platform/kit/GifToVideo.h"

#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using kit::GifToVideo;

// One decoded frame: its presentation time in the written video, and its picture.
struct ReadFrame {
    av::Time time;
    Ref<gfx::Image> image;
};

class GifToVideoTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Decodes the whole file into memory as BGRA frames, in the order the reader hands them out.
    // The output has to be added before reading starts. The checks are EXPECT because gtest's
    // ASSERT macros need a function returning void.
    static std::vector<ReadFrame> readFrames(const std::filesystem::path& file)
    {
        std::vector<ReadFrame> frames;
        auto reader = av::AssetReader::create(av::Asset::open(file).value()).value();
        EXPECT_TRUE(reader->addVideoOutput(av::VideoPixelFormat::BGRA).hasValue());
        EXPECT_TRUE(reader->startReading().hasValue());
        while (auto frame = reader->copyNextVideoFrame())
            frames.push_back({ frame->presentationTime(), frame->image() });
        return frames;
    }

    // Builds a GIF with one frame per delay, in seconds. Frame i is drawn from index i, which
    // frameIndexOf reads back later. The GIF goes through encoded bytes, so the converter gets
    // what a real file would give it.
    Ref<gfx::GifReader> gifWithDelays(gfx::IntSize size, const std::vector<double>& delays)
    {
        gfx::GifWriter writer;
        for (size_t i = 0; i < delays.size(); ++i)
            EXPECT_TRUE(writer.addFrame(av::testing::makeFrame(size, static_cast<int>(i)), delays[i]).hasValue());
        return gfx::GifReader::create(writer.encode().value()).value();
    }

    // Converts on the converter's queue and waits for the completion, which must arrive on main.
    base::Expected<void> convertAndWait(Ref<gfx::GifReader> gif, const std::filesystem::path& output)
    {
        // The outer optional tells whether the completion ran, the inner Expected whether the
        // conversion succeeded.
        std::optional<base::Expected<void>> result;
        GifToVideo::convert(std::move(gif), output, [&](base::Expected<void> outcome) {
            EXPECT_TRUE(loop.isCurrent());
            result = std::move(outcome);
        });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }));
        // Without a completion there is nothing to dereference, so the caller gets a Timeout error
        // instead.
        return result ? *result : base::makeError(base::ErrorCode::Timeout, "no completion");
    }
};

TEST_F(GifToVideoTest, GifDelaysBecomeFrameTimes)
{
    std::filesystem::path output = home.path() / "gif.mp4";
    auto converted = convertAndWait(gifWithDelays({ 64, 48 }, { 0.1, 0.2, 0.05, 0.5 }), output);
    ASSERT_TRUE(converted.hasValue()) << converted.error().toString();

    std::vector<ReadFrame> frames = readFrames(output);
    // Must stop the test on a mismatch: the loop below indexes the four expected times by frame
    // number.
    ASSERT_EQ(frames.size(), 4u);
    // Each time is the sum of the delays before it, in 600ths of a second: 0, then 0.1 s = 60, 0.3
    // s = 180 and 0.35 s = 210.
    const av::Time expected[] = { av::Time(0, 600), av::Time(60, 600), av::Time(180, 600), av::Time(210, 600) };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].time, expected[i]) << frames[i].time.toString();
        EXPECT_EQ(av::testing::frameIndexOf(*frames[i].image), static_cast<int>(i));
    }
    // The last frame's own delay counts towards the duration: 210 + 0.5 * 600 = 510.
    EXPECT_EQ(av::Asset::open(output).value()->duration(), av::Time(510, 600));
}

TEST_F(GifToVideoTest, AGifCutShortConvertsTheFramesThatArrivedWhole)
{
    Ref<gfx::GifReader> whole = gifWithDelays({ 64, 48 }, { 0.1, 0.1, 0.1 });
    std::vector<uint8_t> bytes = whole->data();
    // Keeps the third frame's first 20 bytes, so its record has begun but its picture data is
    // incomplete.
    bytes.resize(whole->frameRecord(2).offset + 20);
    Ref<gfx::GifReader> cut = gfx::GifReader::create(bytes).value();
    ASSERT_EQ(cut->frameCount(), 2u);
    std::filesystem::path output = home.path() / "cut.mp4";
    ASSERT_TRUE(convertAndWait(cut, output).hasValue());
    EXPECT_EQ(readFrames(output).size(), 2u);
    // Two whole frames of 0.1 s each give 0.2 s, which is 1/5.
    EXPECT_EQ(av::Asset::open(output).value()->duration(), av::Time(1, 5));
}

TEST_F(GifToVideoTest, OddSizedGifsGiveEvenVideosAndOtherFramesCoverIt)
{
    // A first frame of 65x49 sets a 64x48 video; a 16x16 frame is scaled to cover it, its middle kept.
    std::vector<GifToVideo::Frame> frames;
    frames.push_back({ av::testing::makeFrame({ 65, 49 }, 1), 0.1 });
    frames.push_back({ av::testing::makeFrame({ 16, 16 }, 2), 0.1 });
    std::filesystem::path output = home.path() / "frames.mp4";
    ASSERT_TRUE(GifToVideo::writeVideo(frames, output).hasValue());
    std::vector<ReadFrame> read = readFrames(output);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].image->pixelSize(), gfx::IntSize(64, 48));
    // Covering a 64x48 video, the square is drawn 64x64 from y = -8: its white quarter ends at x 32, y 24.
    EXPECT_TRUE(av::testing::isWhiteAt(*read[1].image, 28, 4));
    // Just right of the white quarter, which ends at x 32; the next point lies just below it, past
    // y 24.
    EXPECT_EQ(av::testing::frameIndexAt(*read[1].image, 36, 4), 2);
    EXPECT_EQ(av::testing::frameIndexAt(*read[1].image, 28, 28), 2);
}

TEST_F(GifToVideoTest, AFailedConversionKeepsTheOldFile)
{
    std::filesystem::path output = home.path() / "temp_video.mp4";
    av::testing::writeBytes(output, "an earlier video");
    // The first frame is good and the second has no image, so the failure comes from a list that
    // starts out valid.
    std::vector<GifToVideo::Frame> frames { { av::testing::makeFrame({ 32, 32 }, 0), 0.1 }, { nullptr, 0.1 } };
    std::optional<base::Expected<void>> result;
    GifToVideo::convert(frames, output, [&](base::Expected<void> outcome) { result = std::move(outcome); });
    ASSERT_TRUE(loop.runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->hasValue());
    EXPECT_EQ(av::testing::readBytes(output), "an earlier video");
    // The exact listing shows that the failed conversion left no partial file beside the old one.
    EXPECT_EQ(av::testing::filesIn(home.path()), (std::vector<std::string> { "photos", "temp_video.mp4" }));

    // A good conversion replaces it.
    auto converted = convertAndWait(gifWithDelays({ 32, 32 }, { 0.1 }), output);
    ASSERT_TRUE(converted.hasValue());
    EXPECT_EQ(readFrames(output).size(), 1u);
    EXPECT_EQ(av::Asset::open(output).value()->duration(), av::Time(1, 10));
}

TEST_F(GifToVideoTest, ConversionsRunOnTheirOwnSerialQueue)
{
    // Appended to in completions that run on the main loop, so it needs no lock.
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        std::vector<GifToVideo::Frame> frames { { av::testing::makeFrame({ 16, 16 }, i), 0.05 } };
        // Captures i by value, since the loop has moved on by the time the completion runs.
        GifToVideo::convert(
            frames, home.path() / ("clip" + std::to_string(i) + ".mp4"), [&order, i](base::Expected<void> result) {
                EXPECT_TRUE(base::RunLoop::main()->isCurrent());
                EXPECT_TRUE(result.hasValue());
                order.push_back(i);
            });
    }
    ASSERT_TRUE(loop.runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2 }));
}

} // namespace
