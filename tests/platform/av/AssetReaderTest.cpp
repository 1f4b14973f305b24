/*
 * Writes small clips, reads them back through AssetReader and compares the frames and the sound
 * with what went in. A reader is created for an opened asset, given its outputs and perhaps a time
 * range, started, and then asked for frames or buffers until none comes. An empty answer alone
 * does not tell a finished reader from a failed or cancelled one, so the tests look at status()
 * afterwards. The written frames carry their index in their colour, which identifies a frame
 * independently of its time.
 */
#include "platform/av/AssetReader.h"

#include <cmath>
#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace av;
using av::testing::ClipSpec;

class AssetReaderTest : public ::testing::Test {
protected:
    // Returns null after recording a failure, because an ASSERT cannot be used in a function that
    // returns a value. Callers have to assert on the result before using it.
    Ref<Asset> writeAndOpen(const ClipSpec& spec, const std::string& name = "clip.mp4")
    {
        auto asset = Asset::open(av::testing::clipIn(home.path(), spec, name));
        EXPECT_TRUE(asset.hasValue()) << asset.error().toString();
        return asset.hasValue() ? asset.value() : nullptr;
    }

    // Thirty frames and a second of sound.
    Ref<Asset> secondWithSound()
    {
        ClipSpec spec;
        spec.frameCount = 30;
        spec.audioSeconds = 1;
        return writeAndOpen(spec);
    }

    // Stops at the first empty answer, whether that is the end or a failure; a caller that cares
    // must check status(). All the frames are held at once, which suits only short clips.
    static std::vector<VideoFrame> readAllFrames(AssetReader& reader)
    {
        std::vector<VideoFrame> frames;
        while (auto frame = reader.copyNextVideoFrame())
            frames.push_back(*frame);
        return frames;
    }

    // A reader of the asset's video frames in the format, reading.
    static Ref<AssetReader> startedReader(const Ref<Asset>& asset, VideoPixelFormat format = VideoPixelFormat::BGRA)
    {
        // The output has to be in place before reading starts.
        auto reader = AssetReader::create(asset).value();
        EXPECT_TRUE(reader->addVideoOutput(format).hasValue());
        EXPECT_TRUE(reader->startReading().hasValue());
        return reader;
    }

    testing_support::TempHome home;
};

TEST_F(AssetReaderTest, FramesComeBackInOrderWithTheirTimesAndPixels)
{
    ClipSpec spec;
    spec.frameCount = 15;
    Ref<Asset> asset = writeAndOpen(spec);
    ASSERT_TRUE(asset);
    auto reader = AssetReader::create(asset);
    ASSERT_TRUE(reader.hasValue());
    ASSERT_TRUE(reader.value()->addVideoOutput(VideoPixelFormat::BGRA).hasValue());
    ASSERT_TRUE(reader.value()->startReading().hasValue());
    EXPECT_EQ(reader.value()->status(), AssetReader::Status::Reading);

    std::vector<VideoFrame> frames = readAllFrames(*reader.value());
    ASSERT_EQ(frames.size(), 15u);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // Times are compared as exact fractions, so rounding through seconds or another time scale
        // would show.
        EXPECT_EQ(frames[i].presentationTime(), Time(static_cast<int64_t>(i), 30))
            << frames[i].presentationTime().toString();
        EXPECT_EQ(frames[i].duration(), Time(1, 30));
        EXPECT_EQ(frames[i].size(), gfx::IntSize(64, 48));
        Ref<gfx::Image> image = frames[i].image();
        // The index read from the pixels has to agree with the time, which catches right times on
        // the wrong pictures.
        EXPECT_EQ(av::testing::frameIndexOf(*image), static_cast<int>(i));
        EXPECT_TRUE(av::testing::isWhiteAt(*image, 8, 8));
    }
    // The read that found nothing more has already moved the reader on from Reading.
    EXPECT_EQ(reader.value()->status(), AssetReader::Status::Completed);
    EXPECT_FALSE(reader.value()->copyNextVideoFrame());
}

TEST_F(AssetReaderTest, FramesSampledAtTimesAreTheOnesOnScreenThen)
{
    ClipSpec spec;
    spec.frameCount = 15;
    Ref<Asset> asset = writeAndOpen(spec);
    ASSERT_TRUE(asset);
    auto reader = startedReader(asset);

    // In the order asked: times only move forward, and may repeat.
    struct Case {
        Time time;
        int frame;
    };
    // 1/60 s is halfway through frame 0, which therefore still shows. 71/300 s is 7.1 frames of
    // 1/30 s and gives frame 7. Asking for 1/30 s twice must give frame 1 twice, though the reader
    // only moves forward.
    const Case cases[] = {
        { Time(0, 30), 0 },
        { Time(1, 60), 0 },
        { Time(1, 30), 1 },
        { Time(1, 30), 1 },
        { Time(71, 300), 7 },
        { Time(14, 30), 14 },
        // Past the end, the last frame stays on screen.
        { Time(10, 1), 14 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString());
        std::optional<VideoFrame> frame = reader->copyVideoFrameAt(c.time);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->presentationTime(), Time(c.frame, 30)) << frame->presentationTime().toString();
        EXPECT_EQ(av::testing::frameIndexOf(*frame->image()), c.frame);
    }
    // The request at 10 s ran past the clip's half second, so the reader has come to its end.
    EXPECT_EQ(reader->status(), AssetReader::Status::Completed);
}

TEST_F(AssetReaderTest, RgbaFramesPutRedFirst)
{
    ClipSpec spec;
    spec.frameCount = 8;
    Ref<Asset> asset = writeAndOpen(spec);
    ASSERT_TRUE(asset);
    auto reader = startedReader(asset, VideoPixelFormat::RGBA);
    std::vector<VideoFrame> frames = readAllFrames(*reader);
    ASSERT_EQ(frames.size(), 8u);
    const VideoFrame& last = frames.back();
    EXPECT_EQ(last.pixelFormat(), VideoPixelFormat::RGBA);
    EXPECT_EQ(last.bytesPerRow(), 64u * 4);
    // Pixel (60, 40) starts at byte 40 * 256 + 60 * 4 = 10480. It lies in the bottom right
    // quarter, which holds the frame's colour.
    const uint8_t* pixel = last.bytes() + 40 * last.bytesPerRow() + 60 * 4;
    // Frame 7 is the last of the eight. The comparison is a near one because video compression
    // does not keep colours exactly.
    gfx::Pixel expected = av::testing::colorForFrame(7);
    EXPECT_TRUE(av::testing::channelsNear({ pixel[0], pixel[1], pixel[2], pixel[3] }, expected))
        << int(pixel[0]) << "," << int(pixel[1]) << "," << int(pixel[2]);
    EXPECT_EQ(pixel[3], 255);
    // image() must take the pixel format into account: with red and blue exchanged the colour
    // would not point to frame 7.
    EXPECT_EQ(av::testing::frameIndexOf(*last.image()), 7);
}

TEST_F(AssetReaderTest, OddSizesAreWrittenEven)
{
    ClipSpec spec;
    spec.size = { 63, 47 };
    spec.frameCount = 3;
    Ref<Asset> asset = writeAndOpen(spec);
    ASSERT_TRUE(asset);
    // Each odd side loses one pixel, 63 x 47 becoming 62 x 46, and the track's description has to
    // agree with the frames read below.
    EXPECT_EQ(asset->firstTrack(MediaType::Video)->naturalSize, gfx::Size(62, 46));
    auto reader = startedReader(asset);
    auto frame = reader->copyNextVideoFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), gfx::IntSize(62, 46));
}

// Rows of these widths end inside the scaler's blocks of pixels; converting them must stay inside each frame.
TEST_F(AssetReaderTest, NarrowFramesOfAnyWidthConvertInsideTheirRows)
{
    for (gfx::IntSize size : { gfx::IntSize { 40, 30 }, gfx::IntSize { 42, 30 }, gfx::IntSize { 18, 10 } }) {
        SCOPED_TRACE(size.toString());
        ClipSpec spec;
        spec.size = size;
        spec.frameCount = 4;
        // The clips of all three sizes share one home, so the width goes into the name.
        Ref<Asset> asset = writeAndOpen(spec, "narrow-" + std::to_string(size.width) + ".mp4");
        ASSERT_TRUE(asset);
        // A reader serves one format, so each format gets a reader of its own on the same asset.
        for (auto format : { VideoPixelFormat::BGRA, VideoPixelFormat::RGBA }) {
            auto reader = startedReader(asset, format);
            auto frames = readAllFrames(*reader);
            ASSERT_EQ(frames.size(), 4u);
            for (const auto& frame : frames)
                EXPECT_EQ(frame.size(), size);
            // The bottom right quarter is the frame's colour, the top left quarter white.
            auto image = frames.front().image();
            // The smallest picture is 18 x 10, with a top left quarter of only 9 x 5, so the
            // sample sits closer to the corner than in the larger clips.
            EXPECT_TRUE(av::testing::isWhiteAt(*image, 1, 1));
        }
    }
}

TEST_F(AssetReaderTest, TimeRangeKeepsTheFramesAndAudioThatOverlapIt)
{
    Ref<Asset> asset = secondWithSound();
    ASSERT_TRUE(asset);
    auto reader = AssetReader::create(asset).value();
    ASSERT_TRUE(reader->addVideoOutput(VideoPixelFormat::BGRA).hasValue());
    ASSERT_TRUE(reader->addAudioOutput().hasValue());
    // From the middle of frame 15 to the start of frame 20.
    reader->setTimeRange(TimeRange::fromStartToEnd(Time(31, 60), Time(20, 30)));
    // Frame 15 lasts from 30/60 to 32/60 s, so a range starting at 31/60 s cuts into it and keeps
    // it. Frame 20 begins just where the range ends and is left out.
    ASSERT_TRUE(reader->startReading().hasValue());

    std::vector<int> indexes;
    while (auto frame = reader->copyNextVideoFrame())
        indexes.push_back(av::testing::frameIndexOf(*frame->image()));
    EXPECT_EQ(indexes, (std::vector<int> { 15, 16, 17, 18, 19 }));

    size_t samples = 0;
    Time first = Time::invalid();
    // The video has been read to its end before any sound is asked for, so the sound of the range
    // must still be there in full.
    while (auto buffer = reader->copyNextAudioBuffer()) {
        if (!first.isValid())
            first = buffer->presentationTime;
        // Counts samples per channel: 0.15 s at 44100 a second makes 6615.
        samples += buffer->frameCount();
    }
    // Sound is cut at the very start of the range, while video keeps the whole of frame 15, which
    // begins before it.
    EXPECT_EQ(first, Time(31, 60)) << first.toString();
    // 20/30 - 31/60 s = 0.15 s.
    EXPECT_EQ(samples, 6615u);
    // Completed is expected only here, once both outputs have been read to their ends.
    EXPECT_EQ(reader->status(), AssetReader::Status::Completed);
}

TEST_F(AssetReaderTest, AudioComesBackAsTheToneThatWasWritten)
{
    Ref<Asset> asset = secondWithSound();
    ASSERT_TRUE(asset);
    auto reader = AssetReader::create(asset).value();
    // The clip's sound is mono at 44100, so this asks the reader to change both the rate and the
    // number of channels.
    ASSERT_TRUE(reader->addAudioOutput(22050, 2).hasValue());
    ASSERT_TRUE(reader->startReading().hasValue());
    std::vector<float> left;
    Time first = Time::invalid();
    while (auto buffer = reader->copyNextAudioBuffer()) {
        ASSERT_EQ(buffer->sampleRate, 22050);
        ASSERT_EQ(buffer->channelCount, 2);
        if (!first.isValid())
            first = buffer->presentationTime;
        // The channels alternate within the buffer, left first, so the left sample of moment i is
        // at 2 * i.
        for (size_t i = 0; i < buffer->frameCount(); ++i)
            left.push_back(buffer->samples[2 * i]);
    }
    EXPECT_EQ(first, Time::zero());
    EXPECT_NEAR(static_cast<double>(left.size()), 22050, 1024);
    // A 0.5 amplitude sine has an RMS of about 0.354; compare away from the edges.
    double sum = 0;
    // Takes 18000 samples from the middle, leaving out the start and the end, where compression
    // may distort the tone.
    for (size_t i = 2000; i < 20000; ++i)
        sum += left[i] * left[i];
    // 0.5 divided by the square root of 2 is 0.3536.
    EXPECT_NEAR(std::sqrt(sum / 18000), 0.354, 0.03);
}

TEST_F(AssetReaderTest, MissingTracksAreRefusedWhenTheOutputIsAdded)
{
    // A default spec writes no sound, so there is no audio track to find.
    ClipSpec spec;
    Ref<Asset> asset = writeAndOpen(spec);
    ASSERT_TRUE(asset);
    auto reader = AssetReader::create(asset).value();
    auto audio = reader->addAudioOutput();
    ASSERT_FALSE(audio.hasValue());
    EXPECT_EQ(audio.error().code, base::ErrorCode::NotFound);
    // The refused output was not added, and a reader with no outputs does not start.
    EXPECT_FALSE(reader->startReading().hasValue());
}

TEST_F(AssetReaderTest, ATruncatedFileFailsTheReaderInsteadOfEndingQuietly)
{
    ClipSpec spec;
    spec.frameCount = 60;
    spec.size = { 160, 120 };
    // Puts the index at the front of the file; without it the cut below would take the index away
    // and opening would fail, not reading.
    spec.optimizeForNetworkUse = true;
    std::filesystem::path file = home.path() / "whole.mp4";
    ASSERT_TRUE(av::testing::writeClip(file, spec).hasValue());
    std::string bytes = av::testing::readBytes(file);
    // With the index in front the cut file still opens, but the samples it lists are missing.
    std::filesystem::path cut = home.path() / "cut.mp4";
    // Keeps the first two thirds of the bytes, so the last samples listed in the index lie beyond
    // the end of the file.
    av::testing::writeBytes(cut, bytes.substr(0, bytes.size() * 2 / 3));
    auto asset = Asset::open(cut);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    auto reader = startedReader(asset.value());
    size_t count = readAllFrames(*reader).size();
    // How many frames survive depends on how the bytes are spread over them, so only an upper
    // limit is checked.
    EXPECT_LT(count, 60u);
    // The frames simply stopped coming, as they do at a proper end; only the status and the error
    // show that the clip was cut.
    EXPECT_EQ(reader->status(), AssetReader::Status::Failed);
    ASSERT_TRUE(reader->error());
    EXPECT_EQ(reader->error()->code, base::ErrorCode::Decode);
}

TEST_F(AssetReaderTest, CancelStopsReading)
{
    ClipSpec spec;
    Ref<Asset> asset = writeAndOpen(spec);
    ASSERT_TRUE(asset);
    auto reader = startedReader(asset);
    // Takes one frame first, so the cancel comes to a reader already at work.
    ASSERT_TRUE(reader->copyNextVideoFrame());
    reader->cancelReading();
    EXPECT_EQ(reader->status(), AssetReader::Status::Cancelled);
    EXPECT_FALSE(reader->copyNextVideoFrame());
}

} // namespace
