/*
 * Drives an LMGpuVideoWriter against an in-memory asset writer, so starting, appending, finishing
 * and cancelling are checked without encoding a movie. WriterFixture gives the writer a factory; a
 * start that is accepted calls it, and the new FakeAssetWriter lands in made, where tests read its
 * recorded settings, frames and times. Pictures and sound go in through the frame and audio
 * helpers, which need a prior start to have an effect. Log lines are captured too, because
 * refusals show only as messages. Finishing stays open until a test calls completeFinishing, which
 * lets the state between the two be examined.
 */
#include "gpu/LMGpuVideoWriter.h"

#include <gtest/gtest.h>

#include "gpu/AudioSampleBuffer.h"
#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "platform/base/Log.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;
using Kind = LMGpuVideoWriterProgressType::Kind;

namespace {

// A movie writer that keeps what it is given; its finishing completes when the test says so.
class FakeAssetWriter final : public gpu::AssetWriter {
public:
    // The settings are kept even when the input is refused. Returning acceptVideoInput lets a test
    // make the preparation in start fail.
    bool addVideoInput(const OutputSettings& settings, bool realTime) override
    {
        videoSettings = settings;
        videoRealTime = realTime;
        return acceptVideoInput;
    }
    bool addAudioInput(double rate, int channels, bool realTime) override
    {
        audioSampleRate = rate;
        audioChannels = channels;
        audioRealTime = realTime;
        hasAudioInput = true;
        return true;
    }
    bool startWriting() override
    {
        m_status = Status::Writing;
        return true;
    }
    Status status() const override { return m_status; }
    void startSession(gpu::MediaTime time) override { sessionStarts.push_back(time); }
    bool isVideoInputReady() const override { return videoReady; }
    bool isAudioInputReady() const override { return true; }
    Ref<gpu::PixelBuffer> makePixelBuffer() override
    {
        // Null plays the part of a pool that has run out; the writer then drops the frame and logs
        // a message.
        if (!poolHasBuffers)
            return nullptr;
        // A new buffer for each call, so two frames share memory only if the writer itself reuses
        // one.
        auto buffer = std::make_shared<gpu::PixelBuffer>();
        buffer->width = 4;
        buffer->height = 2;
        // Four pixels of four bytes make a 16 byte row, and two rows make the 32 bytes below. The
        // size matches the { 4, 2 } the fixture passes to create.
        buffer->bytesPerRow = 16;
        buffer->bytes.assign(32, 0);
        return buffer;
    }
    bool appendPixelBuffer(Ref<gpu::PixelBuffer> buffer, gpu::MediaTime time) override
    {
        // Keeps the shared buffer rather than a copy of its bytes. Were a buffer reused, an
        // earlier entry would show the later picture.
        frames.push_back({ std::move(buffer), time });
        return true;
    }
    bool appendAudio(const gpu::AudioSampleBuffer& buffer) override
    {
        // Only the time is recorded; the samples are not needed by the tests.
        audio.push_back(buffer.outputPresentationTime);
        return true;
    }
    void markInputsAsFinished() override { inputsFinished = true; }
    // Stores the completion without running it, and the status stays Writing, so the writer
    // remains in its finishing state until completeFinishing.
    void finishWriting(std::function<void()> completion) override { pendingFinish = std::move(completion); }
    void cancelWriting() override { m_status = Status::Cancelled; }

    // Needs an earlier finishWriting with a completion: calling an empty std::function throws.
    void completeFinishing()
    {
        // The status changes first, so code run by the completion already sees Completed.
        m_status = Status::Completed;
        // Moved to a local so the function being run does not live in a member that could be
        // reassigned during the call.
        auto completion = std::move(pendingFinish);
        completion();
    }

    struct Frame {
        Ref<gpu::PixelBuffer> buffer;
        gpu::MediaTime time;
    };
    OutputSettings videoSettings;
    bool videoRealTime { false };
    bool acceptVideoInput { true };
    bool hasAudioInput { false };
    double audioSampleRate { 0 };
    int audioChannels { 0 };
    bool audioRealTime { false };
    // Read at each query, so a test can flip this and poolHasBuffers in the middle of a writing.
    bool videoReady { true };
    bool poolHasBuffers { true };
    bool inputsFinished { false };
    std::vector<gpu::MediaTime> sessionStarts;
    std::vector<Frame> frames;
    std::vector<gpu::MediaTime> audio;
    std::function<void()> pendingFinish;

private:
    Status m_status { Status::Unknown };
};

// The lambdas of capture and of the factory hold this, so a fixture has to stay where it was
// built. Declaration order matters as well: made and log come before the members whose callbacks
// fill them, and so outlive those members on destruction.
struct WriterFixture {
    std::vector<Ref<FakeAssetWriter>> made;
    std::vector<std::string> log;
    base::ScopedLogCapture capture { [this](std::string_view line) { log.emplace_back(line); } };
    Ref<LMGpuVideoWriter> writer;
    Ref<LMGpuStaticImageSource> sender = LMGpuStaticImageSource::create(makeTexture(1, 1));

    WriterFixture()
    {
        // Only the codec is given as a setting; the width and height seen by the fake come from
        // the { 4, 2 } size.
        auto created = LMGpuVideoWriter::create("/tmp/movie.mp4", { 4, 2 }, "mp4", { { "codec", std::string("h264") } },
            [this](const std::filesystem::path&, const std::string&) {
                // The reference kept here lets a test inspect a fake after its writing has ended,
                // and the length of made counts how often a writing was prepared.
                made.push_back(std::make_shared<FakeAssetWriter>());
                return made.back();
            });
        writer = created.value();
    }

    // The newest fake. It is valid only after a start has run the factory, because back() on an
    // empty vector is undefined.
    FakeAssetWriter& current() { return *made.back(); }
    void frame(std::optional<gpu::MediaTime> time, metal::Texture::Texel colour = { 10, 20, 30, 255 })
    {
        writer->newTextureAvailable(LMGpuDefaultTexture(makeTexture(4, 2, colour), time), *sender);
    }
    void audio(std::int64_t value)
    {
        // Times count in units of 1/600 second, the same scale as at(), so audio(25) equals
        // at(25). The sample list is empty, as only the time is checked.
        writer->audioSampleBufferAvailable({ gpu::MediaTime::make(value, 600), 44100, 1, {} });
    }
};

gpu::MediaTime at(std::int64_t value)
{
    return gpu::MediaTime::make(value, 600);
}

} // namespace

TEST(LMGpuVideoWriterTest, WithoutAMovieWriterCreationIsRefused)
{
    // A null factory is reported as an error value from create, so the failure appears before any
    // start.
    auto refused = LMGpuVideoWriter::create("/tmp/movie.mp4", { 4, 2 }, "mp4", {}, nullptr);
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().code, base::ErrorCode::Unsupported);
}

TEST(LMGpuVideoWriterTest, WritesEachFrameIntoItsOwnBufferAndReportsProgress)
{
    WriterFixture f;
    std::vector<gpu::MediaTime> starts;
    std::vector<LMGpuVideoWriterProgressType> reports;
    f.writer->start([&](gpu::MediaTime t) { starts.push_back(t); }, [&](const auto& p) { reports.push_back(p); });
    // The factory has run by the time start returns, so the fake can be read at once.
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(f.current().videoSettings.at("width")), 4);
    EXPECT_EQ(std::get<std::int64_t>(f.current().videoSettings.at("height")), 2);
    EXPECT_EQ(std::get<std::string>(f.current().videoSettings.at("codec")), "h264");
    EXPECT_TRUE(f.current().videoRealTime);
    EXPECT_TRUE(f.current().hasAudioInput);
    EXPECT_EQ(f.current().audioChannels, 1);

    // Audio before the first frame is dropped; the session starts at the first frame.
    f.audio(5);
    // The two colours differ in each of red, green and blue, so a mixed-up buffer or channel order
    // shows.
    f.frame(at(10), { 10, 20, 30, 255 });
    f.frame(at(20), { 40, 50, 60, 255 });
    f.audio(25);
    EXPECT_EQ(f.current().sessionStarts, (std::vector<gpu::MediaTime> { at(10) }));
    ASSERT_EQ(f.current().frames.size(), 2u);
    // Different pointers prove that the second frame did not overwrite the first, which the fake
    // still holds.
    EXPECT_NE(f.current().frames[0].buffer, f.current().frames[1].buffer);
    // BGRA bytes of the first pixel of each frame.
    EXPECT_EQ(f.current().frames[0].buffer->bytes[0], 30);
    // The texel { 10, 20, 30, 255 } is stored as 30, 20, 10, 255: blue at byte 0 and red at byte
    // 2.
    EXPECT_EQ(f.current().frames[0].buffer->bytes[2], 10);
    EXPECT_EQ(f.current().frames[1].buffer->bytes[0], 60);
    EXPECT_EQ(f.current().frames[1].time, at(20));
    EXPECT_EQ(f.current().audio, (std::vector<gpu::MediaTime> { at(25) }));
    EXPECT_EQ(starts, (std::vector<gpu::MediaTime> { at(10) }));
    // Reports follow the order of delivery. The dropped audio at 5 gives no report at all, not
    // even one with appended false.
    EXPECT_EQ(reports,
        (std::vector<LMGpuVideoWriterProgressType> {
            { Kind::video, at(10), true }, { Kind::video, at(20), true }, { Kind::audio, at(25), true } }));
}

TEST(LMGpuVideoWriterTest, FramesThatCannotBeWrittenAreDroppedWithAMessage)
{
    WriterFixture f;
    int starts = 0;
    int reports = 0;
    f.writer->start([&](gpu::MediaTime) { ++starts; }, [&](const auto&) { ++reports; });

    // A frame without a time is turned away before the session starts, so the start handler
    // remains for the next timed frame.
    f.frame(std::nullopt);
    EXPECT_TRUE(f.current().sessionStarts.empty());
    EXPECT_EQ(starts, 0);

    f.current().poolHasBuffers = false;
    f.frame(at(1));
    f.frame(at(2));
    // The first frame started the session once and consumed the start handler even without a buffer.
    EXPECT_EQ(f.current().sessionStarts.size(), 1u);
    EXPECT_EQ(starts, 1);
    // One message for each of the two frames that got no buffer.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "Can not create pixel buffer"), 2);

    f.current().poolHasBuffers = true;
    // Buffers are available again, so only the input's readiness can stop this frame.
    f.current().videoReady = false;
    f.frame(at(3));
    EXPECT_EQ(f.log.back(), "Asset writer or video input is not ready for writing this frame");
    EXPECT_TRUE(f.current().frames.empty());
    // Progress is not called for a dropped frame; a caller counting reports counts only frames
    // that reached the append.
    EXPECT_EQ(reports, 0);
}

TEST(LMGpuVideoWriterTest, RefusedSecondStartLeavesTheHandlersOfTheWritingUnderWay)
{
    WriterFixture f;
    int firstReports = 0;
    int secondReports = 0;
    int secondStarts = 0;
    f.writer->start(nullptr, [&](const auto&) { ++firstReports; });
    // Both handlers differ from the first pair, so a refused start that replaced either would be
    // noticed by the counts below.
    f.writer->start([&](gpu::MediaTime) { ++secondStarts; }, [&](const auto&) { ++secondReports; });
    EXPECT_EQ(f.log.back(), "Should not call start(startHandler:progress:) before last writing operation is finished");
    // The refusal comes before the factory is called, so no second asset writer is made.
    EXPECT_EQ(f.made.size(), 1u);
    f.frame(at(1));
    f.frame(at(2));
    EXPECT_EQ(firstReports, 2);
    EXPECT_EQ(secondReports, 0);
    EXPECT_EQ(secondStarts, 0);
}

TEST(LMGpuVideoWriterTest, FinishingMakesTheWriterIdleBeforeTheCompletion)
{
    WriterFixture f;
    f.writer->start(nullptr, nullptr);
    f.frame(at(1));
    bool completed = false;
    f.writer->finish([&] {
        completed = true;
        // The writer is idle again: a new writing can start from the completion.
        f.writer->start(nullptr, nullptr);
    });
    // The inputs are marked within finish itself, while the completion is still waiting.
    EXPECT_TRUE(f.current().inputsFinished);
    // Still finishing: a new start is refused.
    f.writer->start(nullptr, nullptr);
    EXPECT_EQ(f.made.size(), 1u);

    // Index 0 names the fake being finished; the completion run inside this call adds a second one
    // to made.
    f.made[0]->completeFinishing();
    EXPECT_TRUE(completed);
    EXPECT_EQ(f.made.size(), 2u);
    EXPECT_EQ(f.current().status(), gpu::AssetWriter::Status::Writing);
}

TEST(LMGpuVideoWriterTest, FinishAndCancelWithoutAWritingOnlyComplain)
{
    WriterFixture f;
    bool completed = false;
    // Without a writing the completion is never called, so a caller that waits for it would wait
    // forever.
    f.writer->finish([&] { completed = true; });
    EXPECT_EQ(f.log.back(), "Should not call finish(completion:) while video writer is not writing");
    f.writer->cancel();
    EXPECT_EQ(f.log.back(), "Should not call cancel() while video writer is not writing");
    EXPECT_FALSE(completed);

    f.writer->start(nullptr, nullptr);
    f.writer->cancel();
    EXPECT_EQ(f.current().status(), gpu::AssetWriter::Status::Cancelled);
    // The frame after cancel must not reach the cancelled fake, which is still the newest one.
    f.frame(at(1));
    EXPECT_TRUE(f.current().frames.empty());
    // Cancelling makes the writer idle directly, with no completion to wait for, so this start
    // makes a second fake.
    f.writer->start(nullptr, nullptr);
    EXPECT_EQ(f.made.size(), 2u);
}

TEST(LMGpuVideoWriterTest, WithoutAnAudioTrackAudioIsIgnoredSilently)
{
    WriterFixture f;
    // Set before start, because the inputs are added during it with these values.
    f.writer->setHasAudioTrack(false);
    f.writer->setExpectsMediaDataInRealTime(false);
    f.writer->start(nullptr, nullptr);
    EXPECT_FALSE(f.current().hasAudioInput);
    EXPECT_FALSE(f.current().videoRealTime);
    f.frame(at(1));
    // Counted after the picture, so the comparison covers the audio call alone.
    auto lines = f.log.size();
    f.audio(2);
    EXPECT_TRUE(f.current().audio.empty());
    EXPECT_EQ(f.log.size(), lines);
}

TEST(LMGpuVideoWriterTest, FailedPreparationResetsSoStartCanBeCalledAgain)
{
    WriterFixture f;
    std::vector<Ref<FakeAssetWriter>> refused;
    // A separate writer is needed because the fixture's factory makes fakes that accept video. The
    // fixture still serves to capture the log.
    auto writer = LMGpuVideoWriter::create(
        "/tmp/movie.mp4", { 4, 2 }, "mp4", {}, [&](const std::filesystem::path&, const std::string&) {
            refused.push_back(std::make_shared<FakeAssetWriter>());
            // The size is read after the push: 1 > 1 is false for the first fake, 2 > 1 is true
            // for the second.
            refused.back()->acceptVideoInput = refused.size() > 1;
            return refused.back();
        }).value();
    writer->start(nullptr, nullptr);
    EXPECT_EQ(f.log.back(), "Asset writer can not add video input");
    writer->start(nullptr, nullptr);
    // The second start reached the factory, so the failed one did not leave the writer marked as
    // busy.
    EXPECT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused.back()->status(), gpu::AssetWriter::Status::Writing);
}
