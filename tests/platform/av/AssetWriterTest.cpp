/*
 * Writes small movies through AssetWriter into a temporary folder and reads them back with Asset
 * and AssetReader, so the checks rest on the finished file as well as on the calls' results. A
 * normal run goes in a fixed order: create the writer, add an input, start writing, start the
 * session, append, optionally end the session, finish. Several tests break that order on purpose
 * and check the error, the writer's status and what is left in the folder. Frames and tones come
 * from the shared test helpers, which encode an index in a frame's colour so that it can be
 * recognised after lossy coding.
 */
#include "platform/av/AssetWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace av;

class AssetWriterTest : public ::testing::Test {
protected:
    // Names the file without creating it. AssetWriter::create refuses a path that exists, so a
    // test that writes here more than once must remove the file in between.
    std::filesystem::path output() const { return home.path() / "out.mp4"; }

    // Hands the writer back through the parameter because the caller has to hold it: an input does
    // not keep its writer alive. It stops short of startSession, so each test picks its own
    // session start or appends without one.
    Ref<AssetWriterInput> startVideo(Ref<AssetWriter>& writer, gfx::IntSize size = { 32, 32 })
    {
        writer = AssetWriter::create(output()).value();
        VideoSettings settings;
        settings.width = size.width;
        settings.height = size.height;
        // Tests that need reordered pictures cannot use this helper, as they depend on the
        // encoder's default preset.
        settings.encoderPreset = "ultrafast";
        Ref<AssetWriterInput> input = writer->addVideoInput(settings).value();
        EXPECT_TRUE(writer->startWriting().hasValue());
        return input;
    }

    std::vector<Time> frameTimes(const std::filesystem::path& file)
    {
        std::vector<Time> times;
        auto asset = Asset::open(file);
        // A file that cannot be opened gives an empty list, so the caller's comparison fails
        // instead of the helper taking the value of an error.
        if (!asset.hasValue())
            return times;
        auto reader = AssetReader::create(asset.value()).value();
        EXPECT_TRUE(reader->addVideoOutput(VideoPixelFormat::BGRA).hasValue());
        EXPECT_TRUE(reader->startReading().hasValue());
        while (auto frame = reader->copyNextVideoFrame())
            times.push_back(frame->presentationTime());
        return times;
    }

    // Only the finished file: no temporary file may be left beside it.
    std::vector<std::string> folderContents() const
    {
        std::vector<std::string> names;
        // filesIn lists hidden names too and sorts them, so a leftover whose name starts with a
        // dot still shows up and the result can be compared with a fixed list.
        for (const std::string& name : av::testing::filesIn(home.path())) {
            // No test here writes an entry of this name, so it does not count as something the
            // writer left.
            if (name != "photos")
                names.push_back(name);
        }
        return names;
    }

    testing_support::TempHome home;
};

TEST_F(AssetWriterTest, TheSessionStartBecomesTimeZeroAndTheEndSetsTheDuration)
{
    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input = startVideo(writer);
    // The session starts at 1 s and the frames follow at 1.0, 1.1 and 1.2 s, so the file must hold
    // them at 0, 0.1 and 0.2 s.
    writer->startSession(Time(1, 1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, i), Time(10 + i, 10)).hasValue());
    // The end is on the same clock as the frames: 1.5 s less the start of 1 s gives a duration of
    // 0.5 s. The last frame therefore stays for 0.3 s, not for the 0.1 s between the others.
    writer->endSession(Time(3, 2));
    ASSERT_TRUE(writer->finishWriting().hasValue());
    EXPECT_EQ(writer->status(), AssetWriter::Status::Completed);

    EXPECT_EQ(frameTimes(output()), (std::vector<Time> { Time(0, 10), Time(1, 10), Time(2, 10) }));
    EXPECT_EQ(Asset::open(output()).value()->duration(), Time(1, 2));
    EXPECT_EQ(folderContents(), (std::vector<std::string> { "out.mp4" }));
}

TEST_F(AssetWriterTest, UnevenFrameTimesAreKeptAndTheLastFrameRepeatsThePreviousGap)
{
    // Times as a GIF's delays give them: 0, 0.2 and 0.25 s.
    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input = startVideo(writer);
    writer->startSession(Time::zero());
    // The first entry spells out std::pair so that the list has a type; the braced entries after
    // it are converted to that type.
    for (auto [index, time] : { std::pair { 0, Time(0, 600) }, { 1, Time(120, 600) }, { 2, Time(150, 600) } })
        ASSERT_TRUE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, index), time).hasValue());
    // Without endSession the writer has to work out the last frame's length itself. The gap before
    // it is 150 - 120 = 30 ticks, so the movie ends at 150 + 30 = 180 ticks, or 0.3 s.
    ASSERT_TRUE(writer->finishWriting().hasValue());
    EXPECT_EQ(frameTimes(output()), (std::vector<Time> { Time(0, 600), Time(120, 600), Time(150, 600) }));
    EXPECT_EQ(Asset::open(output()).value()->duration(), Time(180, 600));
}

// With the default encoder settings pictures are reordered, so decoding times no longer follow the presentation
// times at one fixed lag; the movie still ends where the session ends, and its pictures keep their times.
TEST_F(AssetWriterTest, ReorderedPicturesEndWhereTheSessionEnds)
{
    struct Case {
        const char* name;
        std::vector<int> startCentiseconds;
        // Where the session ends; as it starts at zero, this is also the duration expected of the
        // file.
        int endCentiseconds;
    };
    // The last pictures last 10, 100 and 10 centiseconds. In the first two cases that differs from
    // the gap just before (5 and 10), so a length guessed from that gap would give the wrong
    // duration.
    const Case cases[] = {
        { "a GIF's uneven delays", { 0, 10, 30, 35 }, 45 },
        { "a long last picture", { 0, 10, 20, 30, 40 }, 140 },
        { "even times", { 0, 10, 20, 30, 40, 50, 60, 70 }, 80 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's movie, which create would refuse to replace. On the first
        // pass there is nothing to remove, and that is no error.
        std::filesystem::remove(output());
        auto writer = AssetWriter::create(output()).value();
        // Set up by hand instead of through startVideo, because encoderPreset has to keep its
        // default for the pictures to be reordered.
        VideoSettings settings;
        settings.width = 32;
        settings.height = 32;
        // The times are compared for equality below, so the scale must hold hundredths of a second
        // exactly. At 30 ticks a second, for example, 0.35 s would fall on tick 10.5.
        settings.timescale = Time::kPreferredTimescale;
        auto input = writer->addVideoInput(settings).value();
        ASSERT_TRUE(writer->startWriting().hasValue());
        writer->startSession(Time::zero());
        std::vector<Time> starts;
        for (size_t i = 0; i < c.startCentiseconds.size(); ++i) {
            starts.push_back(Time(c.startCentiseconds[i], 100));
            ASSERT_TRUE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, int(i)), starts.back()).hasValue());
        }
        writer->endSession(Time(c.endCentiseconds, 100));
        ASSERT_TRUE(writer->finishWriting().hasValue());
        EXPECT_EQ(frameTimes(output()), starts);
        EXPECT_EQ(Asset::open(output()).value()->duration(), Time(c.endCentiseconds, 100));
    }
}

TEST_F(AssetWriterTest, OneFrameLastsOneExpectedFrameInterval)
{
    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input = startVideo(writer);
    writer->startSession(Time::zero());
    ASSERT_TRUE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, 0), Time::zero()).hasValue());
    // With a single frame and no endSession there is no earlier gap to repeat, so the length comes
    // from the expected frame rate, which startVideo leaves at its default; the result must be
    // 1/30 s.
    ASSERT_TRUE(writer->finishWriting().hasValue());
    EXPECT_EQ(frameTimes(output()).size(), 1u);
    EXPECT_EQ(Asset::open(output()).value()->duration(), Time(1, 30));
}

TEST_F(AssetWriterTest, PicturesOfAnotherSizeAreScaledToTheVideo)
{
    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input = startVideo(writer, { 64, 48 });
    writer->startSession(Time::zero());
    // Both sides grow by four, so the proportions stay the same and the white block of 8 x 6
    // pixels becomes 32 x 24.
    ASSERT_TRUE(input->appendImage(*av::testing::makeFrame({ 16, 12 }, 5), Time::zero()).hasValue());
    ASSERT_TRUE(writer->finishWriting().hasValue());
    auto reader = AssetReader::create(Asset::open(output()).value()).value();
    ASSERT_TRUE(reader->addVideoOutput(VideoPixelFormat::BGRA).hasValue());
    ASSERT_TRUE(reader->startReading().hasValue());
    Ref<gfx::Image> image = reader->copyNextVideoFrame()->image();
    EXPECT_EQ(image->pixelSize(), gfx::IntSize(64, 48));
    // The point (10, 8) lies inside the enlarged white block, while frameIndexOf reads at (48,
    // 36), in the coloured part. Together they show that the picture fills the video and is still
    // upright.
    EXPECT_TRUE(av::testing::isWhiteAt(*image, 10, 8));
    EXPECT_EQ(av::testing::frameIndexOf(*image), 5);
}

TEST_F(AssetWriterTest, ColoursSurviveTheConversionInEitherByteOrder)
{
    // Patches of 16 x 16 pixels in a 64 x 32 picture: primaries, white, grey, black and a mixed colour.
    const gfx::Pixel patches[] = { { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 255, 255 },
        { 128, 128, 128, 255 }, { 0, 0, 0, 255 }, { 200, 120, 40, 255 }, { 30, 90, 160, 255 } };
    for (auto format : { VideoPixelFormat::BGRA, VideoPixelFormat::RGBA }) {
        SCOPED_TRACE(format == VideoPixelFormat::BGRA ? "BGRA" : "RGBA");
        std::vector<uint8_t> pixels(64 * 32 * 4);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Four patches to a row: the pixel at x = 40, y = 20 gives 1 * 4 + 2 = 6, the
                // mixed colour.
                const gfx::Pixel& colour = patches[(y / 16) * 4 + x / 16];
                uint8_t* p = pixels.data() + (y * 64 + x) * 4;
                bool bgra = format == VideoPixelFormat::BGRA;
                // Only red and blue trade places between the two formats; green and alpha stay at
                // bytes 1 and 3.
                p[0] = bgra ? colour.b : colour.r;
                p[1] = colour.g;
                p[2] = bgra ? colour.r : colour.b;
                p[3] = 255;
            }
        }
        std::filesystem::remove(output());
        Ref<AssetWriter> writer;
        Ref<AssetWriterInput> input = startVideo(writer, { 64, 32 });
        writer->startSession(Time::zero());
        // The second argument is the length of a row in bytes, 256 here, as the rows follow each
        // other without padding.
        ASSERT_TRUE(input->appendPixels(pixels.data(), 64 * 4, { 64, 32 }, format, Time::zero()).hasValue());
        ASSERT_TRUE(writer->finishWriting().hasValue());
        auto reader = AssetReader::create(Asset::open(output()).value()).value();
        ASSERT_TRUE(reader->addVideoOutput(VideoPixelFormat::BGRA).hasValue());
        ASSERT_TRUE(reader->startReading().hasValue());
        Ref<gfx::Image> image = reader->copyNextVideoFrame()->image();
        for (int patch = 0; patch < 8; ++patch) {
            // The middle of each patch, 8 pixels from its edges, where lossy coding does not mix
            // in the neighbouring colour. Patch 6 is read at (40, 24).
            int x = (patch % 4) * 16 + 8, y = (patch / 4) * 16 + 8;
            // The tolerance of 8 leaves room for coding losses but not for swapped channels: in
            // the mixed colour, red and blue are 160 apart.
            EXPECT_TRUE(av::testing::channelsNear(image->pixelAt(x, y), patches[patch], 8))
                << "patch " << patch << ": " << image->pixelAt(x, y).toString();
        }
    }
}

TEST_F(AssetWriterTest, FailedAndCancelledWritingsLeaveNothingBehind)
{
    struct Case {
        const char* name;
        // Returns nothing because the ASSERT macros need a void function. A failed one leaves just
        // the lambda, and the checks in the loop below still run.
        std::function<void(AssetWriter&, AssetWriterInput&)> misuse;
        AssetWriter::Status status;
    };
    // The lambdas capture this by reference, so it has to outlive the loop that calls them.
    auto frame = av::testing::makeFrame({ 32, 32 }, 1);
    const Case cases[] = {
        { "cancelled after frames",
            [&](AssetWriter& writer, AssetWriterInput& input) {
                ASSERT_TRUE(input.appendImage(*frame, Time::zero()).hasValue());
                writer.cancelWriting();
            },
            AssetWriter::Status::Cancelled },
        { "no frames", [](AssetWriter& writer, AssetWriterInput&) { EXPECT_FALSE(writer.finishWriting().hasValue()); },
            AssetWriter::Status::Failed },
        { "times going back",
            [&](AssetWriter& writer, AssetWriterInput& input) {
                ASSERT_TRUE(input.appendImage(*frame, Time(1, 10)).hasValue());
                // The same time again is already refused: each frame must be later than the one
                // before. The refusal also fails the whole writing, so finishWriting cannot rescue
                // the first frame.
                auto appended = input.appendImage(*frame, Time(1, 10));
                ASSERT_FALSE(appended.hasValue());
                EXPECT_EQ(appended.error().code, base::ErrorCode::InvalidArgument);
                EXPECT_FALSE(writer.finishWriting().hasValue());
            },
            AssetWriter::Status::Failed },
        { "frame before the session",
            [&](AssetWriter&, AssetWriterInput& input) {
                // The session starts at zero, so -0.1 s lies before it. The append alone moves the
                // writer to Failed, without a call to finishWriting.
                EXPECT_FALSE(input.appendImage(*frame, Time(-1, 10)).hasValue());
            },
            AssetWriter::Status::Failed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<AssetWriter> writer;
        Ref<AssetWriterInput> input = startVideo(writer);
        writer->startSession(Time::zero());
        c.misuse(*writer, *input);
        EXPECT_EQ(writer->status(), c.status);
        EXPECT_FALSE(input->isReadyForMoreMediaData());
        // Neither the movie nor a temporary file may remain, which is also why the next case can
        // create its writer at the same path.
        EXPECT_TRUE(folderContents().empty());
    }
}

TEST_F(AssetWriterTest, RefusesToReplaceAFileOrToAppendBeforeTheSession)
{
    av::testing::writeBytes(output(), "precious");
    auto refused = AssetWriter::create(output());
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(av::testing::readBytes(output()), "precious");
    std::filesystem::remove(output());

    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input = startVideo(writer);
    // Appending before startSession is refused but does not end the writing: the status stays
    // Writing, and the same writer takes the frame once the session has started.
    EXPECT_FALSE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, 0), Time::zero()).hasValue());
    EXPECT_EQ(writer->status(), AssetWriter::Status::Writing);
    // A file that appears at the output while writing is not replaced either.
    writer->startSession(Time::zero());
    ASSERT_TRUE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, 0), Time::zero()).hasValue());
    // The writer checked this path when it was created, so finishing has to check again. The movie
    // in progress is kept elsewhere until then, and the failed finish must remove it and leave
    // this file untouched.
    av::testing::writeBytes(output(), "arrived meanwhile");
    EXPECT_FALSE(writer->finishWriting().hasValue());
    EXPECT_EQ(av::testing::readBytes(output()), "arrived meanwhile");
    EXPECT_EQ(folderContents(), (std::vector<std::string> { "out.mp4" }));
}

TEST_F(AssetWriterTest, InputsRefuseWhatTheyMayNotTake)
{
    struct Case {
        const char* name;
        // Takes the reference itself, not just the writer, so that a case can drop the test's hold
        // on it.
        std::function<void(Ref<AssetWriter>&, AssetWriterInput&)> arrange;
        bool audio;
        std::string message;
    };
    const Case cases[] = {
        { "sound to a video input", [](Ref<AssetWriter>&, AssetWriterInput&) {}, true, "PCM goes to an audio input" },
        { "a picture after the input finished",
            [](Ref<AssetWriter>&, AssetWriterInput& input) { input.markAsFinished(); }, false,
            "the input is marked as finished" },
        { "a picture once the writer is gone",
            [](Ref<AssetWriter>& writer, AssetWriterInput&) {
                // Cancelling ends the writing in order before the last reference goes. The input
                // then reports the missing writer, not the cancellation.
                writer->cancelWriting();
                writer = nullptr;
            },
            false, "the asset writer is gone" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<AssetWriter> writer;
        Ref<AssetWriterInput> input = startVideo(writer);
        writer->startSession(Time::zero());
        c.arrange(writer, *input);
        auto appended = c.audio ? input->appendAudio(av::testing::makeTone(0, 1024, 44100))
                                : input->appendImage(*av::testing::makeFrame({ 32, 32 }, 0), Time::zero());
        ASSERT_FALSE(appended.hasValue());
        // Compared word for word, so a change to the wording of these errors has to be made here
        // as well.
        EXPECT_EQ(appended.error().message, c.message);
        // Null in the case that dropped the writer; in the others the refused append left a
        // writing that still has to be ended.
        if (writer)
            writer->cancelWriting();
    }
}

TEST_F(AssetWriterTest, ReadinessCallbacksFeedTheInputOnItsQueueUntilFinished)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    // Makes this loop the main one, so that what postToMain hands over runs inside runUntil below.
    base::ScopedMainRunLoop installed(loop);

    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input = startVideo(writer);
    writer->startSession(Time::zero());
    Ref<base::DispatchQueue> queue = base::DispatchQueue::makeSerial("mediaInputQueue");
    // Shared because the callback runs several times and holds copies of what it captures; the
    // count has to carry over from one call to the next.
    auto next = std::make_shared<int>(0);
    std::atomic<bool> finished { false };
    // Five frames take three calls: 0 and 1, then 2 and 3, then 4 together with the finish. The
    // test would not end if the callback ran just once.
    input->requestMediaDataWhenReady(queue, [=, &finished] {
        EXPECT_TRUE(queue->isCurrent());
        // A few frames per call, as a pull-driven feeder does.
        for (int step = 0; step < 2 && *next < 5; ++step, ++*next)
            EXPECT_TRUE(input->appendImage(*av::testing::makeFrame({ 32, 32 }, *next), Time(*next, 10)).hasValue());
        if (*next == 5) {
            // Must stop further callbacks: another call would find the count still at 5 and finish
            // the writer a second time.
            input->markAsFinished();
            // The completion goes through the main loop, so the flag is set on the thread that
            // waits in runUntil.
            writer->finishWriting([&finished] { base::RunLoop::postToMain([&finished] { finished = true; }); });
        }
    });
    ASSERT_TRUE(loop.runUntil([&] { return finished.load(); }));
    EXPECT_EQ(writer->status(), AssetWriter::Status::Completed);
    EXPECT_EQ(frameTimes(output()).size(), 5u);
}

// A movie's sound that stops on a loud sample ticks where it stops: its last milliseconds fade to silence, and
// what comes before them is the sound as it was written. The tone here stops at its trough, as a recording stopped
// at any moment may.
TEST_F(AssetWriterTest, TheSoundFadesToSilenceAtItsEnd)
{
    constexpr int kRate = 48000;
    // 504 ms: 221.76 periods of the 440 Hz tone.
    constexpr int kSamples = kRate * 504 / 1000;
    {
        // The inner block lets go of the writer and its input before the file is opened for
        // reading.
        auto writer = AssetWriter::create(output()).value();
        AudioSettings settings;
        settings.sampleRate = kRate;
        auto audio = writer->addAudioInput(settings).value();
        ASSERT_TRUE(writer->startWriting().hasValue());
        writer->startSession(Time::zero());
        // In buffers as a sound input hands them over.
        for (int start = 0; start < kSamples; start += 1000) {
            // Passing each buffer's start time keeps the sine in phase across the joins. The 24192
            // samples go in as 24 buffers of 1000 and one of 192.
            auto appended = audio->appendAudio(
                av::testing::makeTone(double(start) / kRate, std::min(1000, kSamples - start), kRate));
            ASSERT_TRUE(appended.hasValue()) << appended.error().toString();
        }
        auto finished = writer->finishWriting();
        ASSERT_TRUE(finished.hasValue()) << finished.error().toString();
    }
    auto asset = Asset::open(output()).value();
    auto track = asset->firstTrack(MediaType::Audio);
    ASSERT_TRUE(track);
    auto reader = AssetReader::create(asset).value();
    ASSERT_TRUE(reader->addAudioOutput().hasValue());
    ASSERT_TRUE(reader->startReading().hasValue());
    // The arithmetic below takes one value per sample time, which fits the one-channel tone
    // written above.
    std::vector<float> sound;
    while (auto buffer = reader->copyNextAudioBuffer())
        sound.insert(sound.end(), buffer->samples.begin(), buffer->samples.end());
    // The end comes from the track's time range, not from the number of decoded samples, because
    // the decoder may deliver some beyond it.
    auto end = size_t(std::llround(track->timeRange.end().seconds() * kRate));
    EXPECT_NEAR(double(end), kSamples, kRate / 1000) << "the sound ends where it was written to";
    // Stops the test here if too little was decoded, as the ranges below index the samples up to
    // this end.
    ASSERT_GE(sound.size(), end);
    // Uses absolute values so that a trough counts as much as a crest; an empty range gives 0.
    auto loudest = [&](size_t from, size_t to) {
        float peak = 0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(sound[i]));
        return peak;
    };
    // Ten milliseconds, or 480 samples at this rate.
    size_t fade = size_t(std::lround(kRate * 0.01));
    // These 3520 samples cover about 32 periods of the tone, enough to meet its full height of
    // 0.5, and show that the fade does not begin too early.
    EXPECT_NEAR(loudest(end - 4000, end - fade), 0.5f, 0.05f) << "the tone before the fade";
    // Cut off without a fade, the tone would still be close to -0.5 here, ten times the limit.
    EXPECT_LT(loudest(end - kRate / 1000, end), 0.05f) << "the last millisecond";
    EXPECT_LT(loudest(end, sound.size()), 0.05f) << "after the end";
}

TEST_F(AssetWriterTest, OptimizingForNetworkUsePutsTheIndexFirst)
{
    for (bool optimize : { false, true }) {
        SCOPED_TRACE(optimize);
        // A name for each setting, so the second clip does not meet the first one's file.
        std::filesystem::path file = home.path() / (optimize ? "fast.mp4" : "plain.mp4");
        av::testing::ClipSpec spec;
        spec.optimizeForNetworkUse = optimize;
        ASSERT_TRUE(av::testing::writeClip(file, spec).hasValue());
        std::string bytes = av::testing::readBytes(file);
        // In an MP4 file "moov" marks the index and "mdat" the media data. With the index in
        // front, a player can start before the whole file has arrived; without the option it has
        // to come after the data.
        EXPECT_EQ(bytes.find("moov") < bytes.find("mdat"), optimize);
    }
}

} // namespace
