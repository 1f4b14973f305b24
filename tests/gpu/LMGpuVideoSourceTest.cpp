/*
 * Writes short clips to a temporary folder, plays them through a video source and checks the
 * frames, sound, timing and completion that come out. A run starts with start, hands frames and
 * audio to the consumers and progress to a callback from the source's own queue, and ends with the
 * completion callback. The tests block on a future until that callback arrives, and only then read
 * what the recorder and the progress list have gathered. Pacing is tested against a clock moved by
 * hand, so it takes no real waiting.
 */
#include "gpu/LMGpuVideoSource.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "gpu/AudioSampleBuffer.h"
#include "gpu/LMGpuAudioConsumer.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuTexture.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/AudioBuffer.h"
#include "platform/av/AudioSettings.h"
#include "platform/av/VideoSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/metal/Texture.h"
#include "tests/support/TempHome.h"

namespace {

// Kept small enough for the shades in writeClip: the last frame has 40 + 50 * 3 = 190, which still
// fits a byte.
constexpr int kFrames = 4;

// A clip of kFrames 16x8 frames, 1/30 s apart from 0, each a shade brighter (its right half black); with audio
// when asked, and shown through `transform`.
std::filesystem::path writeClip(
    const std::filesystem::path& folder, bool withAudio, const gfx::AffineTransform& transform = {})
{
    auto path = folder / (withAudio ? "av.mp4" : "video.mp4");
    auto writer = av::AssetWriter::create(path).value();
    av::VideoSettings settings;
    settings.width = 16;
    settings.height = 8;
    // Inputs and their transform are set up before writing starts, as the writer fixes its tracks
    // at that point. Samples then have to lie between the start and the end of the session.
    auto video = writer->addVideoInput(settings).value();
    video->setTransform(transform);
    // Stays null for a silent clip, which is what the check further down relies on.
    Ref<av::AssetWriterInput> audio;
    if (withAudio)
        audio = writer->addAudioInput(av::AudioSettings { 44100, 1, 96000 }).value();
    EXPECT_TRUE(writer->startWriting().hasValue());
    writer->startSession(av::Time::zero());
    for (int i = 0; i < kFrames; ++i) {
        std::vector<std::uint8_t> pixels(16 * 8 * 4);
        for (std::size_t p = 0; p < pixels.size(); p += 4) {
            // The pixel's column is its index modulo 16; columns 8 to 15 are black.
            bool right = (p / 4) % 16 >= 8;
            pixels[p] = pixels[p + 1] = pixels[p + 2] = right ? 0 : std::uint8_t(40 + 50 * i);
            pixels[p + 3] = 255;
        }
        // A row is 16 * 4 = 64 bytes. Times count in 600ths of a second, so frame i is at 20 * i /
        // 600 = i / 30 s.
        EXPECT_TRUE(video->appendPixels(pixels.data(), 64, { 16, 8 }, av::VideoPixelFormat::BGRA, av::Time(20 * i, 600))
                        .hasValue());
    }
    if (audio) {
        // One buffer of 44100 * 4 / 30 = 5880 samples, as long as the four frames together.
        av::AudioBuffer buffer { av::Time::zero(), 44100, 1, std::vector<float>(44100 * kFrames / 30, 0.25f) };
        EXPECT_TRUE(audio->appendAudio(buffer).hasValue());
    }
    // Ends at 80 / 600 s, which gives the last frame the same 1/30 s as the others.
    writer->endSession(av::Time(20 * kFrames, 600));
    // The file can be read only once it is finished, so this comes before the path is handed out.
    EXPECT_TRUE(writer->finishWriting().hasValue());
    return path;
}

// Takes both frames and sound, so their order relative to each other can be checked. The one mutex
// guards both lists, since calls come from the source and not from the test's thread.
struct Recorder final : LMGpuImageConsumer, LMGpuAudioConsumer {
    struct Frame {
        gpu::MediaTime time;
        std::size_t width { 0 };
        std::size_t height { 0 };
        std::uint8_t blue { 0 };
        // The blue of the last texel.
        std::uint8_t lastBlue { 0 };
    };
    std::mutex mutex;
    std::vector<Frame> frames;
    // For each audio buffer: its time and the time of the last frame handed on before it.
    std::vector<std::pair<gpu::MediaTime, std::optional<gpu::MediaTime>>> audio;

    void addSource(const Ref<LMGpuImageSource>&) override { }
    void removeSource(const LMGpuImageSource&) override { }
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource&) override
    {
        std::lock_guard guard(mutex);
        auto& metalTexture = *texture.metalTexture();
        // Texels are read as BGRA, so byte 0 is blue. The clip is grey, which makes one channel
        // enough to measure brightness.
        std::uint8_t texel[4] {};
        metalTexture.getBytes(texel, 4, metal::Region::make2D(0, 0, 1, 1));
        std::uint8_t last[4] {};
        metalTexture.getBytes(
            last, 4, metal::Region::make2D(metalTexture.width() - 1, metalTexture.height() - 1, 1, 1));
        frames.push_back({ texture.sampleTime().value_or(gpu::MediaTime {}), metalTexture.width(),
            metalTexture.height(), texel[0], last[0] });
    }
    void audioSampleBufferAvailable(const gpu::AudioSampleBuffer& buffer) override
    {
        std::lock_guard guard(mutex);
        // Before the first frame there is no time to note, so the entry stays empty; a test can
        // thus see sound that came too early.
        audio.push_back({ buffer.outputPresentationTime,
            frames.empty() ? std::nullopt : std::optional<gpu::MediaTime>(frames.back().time) });
    }
};

// Starts a run and waits for its completion.
bool run(LMGpuVideoSource& source, std::vector<gpu::MediaTime>* progress = nullptr)
{
    // The callbacks refer to this local, which is sound only because the function blocks until
    // completion. A source whose start cannot read its file never completes and would hang here.
    std::promise<bool> done;
    source.start(
        [progress](gpu::MediaTime t) {
            if (progress)
                progress->push_back(t);
        },
        [&](bool finished) { done.set_value(finished); });
    return done.get_future().get();
}

// Each test gets its own temporary folder and an empty recorder, so frame counts start from zero.
struct VideoSourceTest : ::testing::Test {
    testing_support::TempHome home;
    Ref<Recorder> recorder = std::make_shared<Recorder>();

    // A clip (with sound or not) run to its end with the recorder taking its frames and its sound.
    void playedWithAudioConsumer(bool withSound)
    {
        auto source = LMGpuVideoSource::create(writeClip(home.path(), withSound));
        source->addConsumer(recorder);
        source->setAudioConsumer(recorder);
        EXPECT_TRUE(run(*source));
    }
};

} // namespace

TEST_F(VideoSourceTest, HandsEveryFrameOnInOrderAndCanRunAgain)
{
    auto source = LMGpuVideoSource::create(writeClip(home.path(), false));
    source->addConsumer(recorder);
    ASSERT_EQ(source->consumers().size(), 1u);
    std::vector<gpu::MediaTime> progress;
    EXPECT_TRUE(run(*source, &progress));
    ASSERT_EQ(recorder->frames.size(), std::size_t(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        // Recorded times may be rounded to the file's timescale, hence the small tolerance.
        EXPECT_NEAR(recorder->frames[i].time.seconds(), i / 30.0, 1e-3);
        EXPECT_EQ(recorder->frames[i].width, 16u);
        EXPECT_EQ(recorder->frames[i].height, 8u);
        // Encoding loses some precision. A tolerance of 12 allows for it and still tells frames
        // apart, as their shades are 50 apart.
        EXPECT_NEAR(recorder->frames[i].blue, 40 + 50 * i, 12);
        EXPECT_EQ(progress[i], recorder->frames[i].time);
    }
    EXPECT_EQ(progress.size(), std::size_t(kFrames));

    // A finished run leaves the source idle.
    EXPECT_TRUE(run(*source));
    // The second run starts again at the first frame and adds four more to the recorder's list.
    EXPECT_EQ(recorder->frames.size(), std::size_t(2 * kFrames));
}

// Uses the frame time noted with each buffer to check how sound and picture are interleaved.
TEST_F(VideoSourceTest, AudioFollowsTheFramesItBelongsAfter)
{
    playedWithAudioConsumer(true);
    ASSERT_EQ(recorder->frames.size(), std::size_t(kFrames));
    ASSERT_FALSE(recorder->audio.empty());
    // The opening buffer comes with the first frame, not after the last.
    EXPECT_EQ(recorder->audio.front().second, recorder->frames.front().time);
    // Below the earliest possible time of 0, so the first buffer passes the strict comparison as
    // well.
    double lastAudio = -1;
    for (auto& [time, frameBefore] : recorder->audio) {
        ASSERT_TRUE(frameBefore.has_value());
        // During the frames a buffer never runs ahead of the frame before it; the rest comes after the last.
        if (*frameBefore != recorder->frames.back().time) {
            // For example, a buffer at 0.05 s may not follow the frame at 1/30 s; it has to wait
            // for the one at 2/30 s.
            EXPECT_LE(time.seconds(), frameBefore->seconds());
        }
        EXPECT_GT(time.seconds(), lastAudio);
        lastAudio = time.seconds();
    }
}

TEST_F(VideoSourceTest, AudioConsumerOnAFileWithoutAudioGetsNothing)
{
    playedWithAudioConsumer(false);
    EXPECT_EQ(recorder->frames.size(), std::size_t(kFrames));
    EXPECT_TRUE(recorder->audio.empty());
}

// Gives the source a clock and a wait function of the test's own, and makes the work for each
// frame take a known time.
TEST_F(VideoSourceTest, PacingWaitsOnlyForTheRestOfEachGap)
{
    base::ManualClock clock(100);
    std::vector<double> waits;
    auto source = LMGpuVideoSource::create(writeClip(home.path(), false), clock, [&](double seconds) {
        waits.push_back(seconds);
        // Moving the clock on makes the source see the wait as done; without it, later waits would
        // grow longer and longer.
        clock.advance(seconds);
    });
    source->setPlayWithVideoRate(true);
    source->setBenchmark(true);
    EXPECT_EQ(source->averageFrameDuration(), 0);
    // Each frame takes 0.01 s of work: the wait makes up the rest of the 1/30 s gap.
    source->addConsumer(recorder);
    struct Worker final : LMGpuImageConsumer {
        base::ManualClock& clock;
        explicit Worker(base::ManualClock& clock)
            : clock(clock)
        {
        }
        void addSource(const Ref<LMGpuImageSource>&) override { }
        void removeSource(const LMGpuImageSource&) override { }
        // Stands for 0.01 s of work on each frame, spent while the source is handing it on.
        void newTextureAvailable(const LMGpuTexture&, LMGpuImageSource&) override { clock.advance(0.01); }
    };
    source->addConsumer(std::make_shared<Worker>(clock));
    EXPECT_TRUE(run(*source));
    // The first frame has nothing before it to keep a distance from, so four frames need three
    // waits.
    ASSERT_EQ(waits.size(), std::size_t(kFrames - 1));
    for (double wait : waits)
        EXPECT_NEAR(wait, 1 / 30.0 - 0.01, 1e-5);
    // The average covers the work on a frame and leaves out the waiting, otherwise it would be
    // near 1/30 s.
    EXPECT_NEAR(source->averageFrameDuration(), 0.01, 1e-5);
    source->resetBenchmark();
    EXPECT_EQ(source->averageFrameDuration(), 0);
}

// With no file to read, start returns without calling either callback, so the test cannot wait for
// a completion and checks the flag directly.
TEST_F(VideoSourceTest, StartsThatCannotReadAndIdleCancelsDoNothing)
{
    auto source = LMGpuVideoSource::create(home.path() / "missing.mp4");
    source->addConsumer(recorder);
    bool called = false;
    source->start([&](gpu::MediaTime) { called = true; }, [&](bool) { called = true; });
    source->cancel();
    EXPECT_FALSE(called);
    EXPECT_TRUE(recorder->frames.empty());
}

TEST_F(VideoSourceTest, CancelDuringARunCompletesWithFalse)
{
    auto source = LMGpuVideoSource::create(writeClip(home.path(), false));
    std::promise<bool> done;
    std::vector<std::string> log;
    base::ScopedLogCapture capture { [&](std::string_view line) { log.emplace_back(line); } };
    // The first frame's progress cancels the run and tries a second start, from the reading queue.
    source->start(
        [&](gpu::MediaTime) {
            // Comes before the cancel, while the first run is still reading. It is turned down
            // with a log line and does not disturb the callbacks of that run.
            source->start(nullptr, nullptr);
            source->cancel();
        },
        [&](bool finished) { done.set_value(finished); });
    EXPECT_FALSE(done.get_future().get());
    // The whole log is compared, so the refusal is logged once and the cancel adds no line of its
    // own.
    EXPECT_EQ(log,
        (std::vector<std::string> { "Should not call start(progress:completion:) while asset reader is reading" }));
}

// Writes the same frames with different transforms and finds the coloured left half by the first
// and last texel alone.
TEST_F(VideoSourceTest, ClipsReachTheConsumersThroughTheirPreferredTransform)
{
    struct Case {
        const char* label;
        gfx::AffineTransform transform;
        std::size_t width, height;
        // Whether the first and the last texel show the clip's coloured left half.
        bool firstColoured, lastColoured;
    };
    // Turned right, (x, y) goes to (8 - y, x): the left half, x below 8, becomes the top half and
    // the first texel is coloured. Turned left, it goes to (y, 16 - x), so that half ends up at
    // the bottom.
    const Case cases[] = {
        { "as recorded", {}, 16, 8, true, false },
        { "portrait, turned right", { 0, 1, -1, 0, 8, 0 }, 8, 16, true, false },
        { "portrait, turned left", { 0, -1, 1, 0, 0, 16 }, 8, 16, false, true },
        { "upside down", { -1, 0, 0, -1, 16, 8 }, 16, 8, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // writeClip gives silent clips the same file name, so each case needs a folder of its own.
        auto folder = home.path() / c.label;
        std::filesystem::create_directories(folder);
        auto source = LMGpuVideoSource::create(writeClip(folder, false, c.transform));
        // A recorder for each case, because the fixture's would keep the frames of earlier cases
        // and break the count.
        auto frames = std::make_shared<Recorder>();
        source->addConsumer(frames);
        EXPECT_TRUE(run(*source));
        ASSERT_EQ(frames->frames.size(), std::size_t(kFrames));
        // The last frame is the brightest, about 190 against 0 for black, so a limit of 100 parts
        // them clearly. The first frame, at 40, would fall below it.
        const auto& last = frames->frames.back();
        EXPECT_EQ(last.width, c.width);
        EXPECT_EQ(last.height, c.height);
        EXPECT_EQ(last.blue > 100, c.firstColoured) << int(last.blue);
        EXPECT_EQ(last.lastBlue > 100, c.lastColoured) << int(last.lastBlue);
    }
}
