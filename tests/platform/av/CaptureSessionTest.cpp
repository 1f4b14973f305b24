#include "platform/av/CaptureSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/base/BackgroundWork.h"
#include "platform/base/Clock.h"
#include "platform/base/OutsideWork.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

namespace {

using av::CaptureDevice;
using av::CaptureSession;

TEST(CaptureDeviceTest, TheSettingNamesOnlyACameraInput)
{
    struct Case {
        const char* setting;
        std::optional<CaptureDevice> device;
    };
    const Case cases[] = {
        { "lavfi:testsrc=size=1280x720:rate=30", CaptureDevice { "lavfi", "testsrc=size=1280x720:rate=30" } },
        { "v4l2:/dev/video2", CaptureDevice { "v4l2", "/dev/video2" } },
        { "/dev/video1", CaptureDevice { "v4l2", "/dev/video1" } },
        // A machine told it has no camera.
        { "none", std::nullopt },
        { "", std::nullopt },
        // Inputs that would read files or the network are not cameras.
        { "file:/etc/passwd", std::nullopt },
        { "http://example.com/feed", std::nullopt },
        { "concat:a.mp4|b.mp4", std::nullopt },
        { "v4l2:", std::nullopt },
        { ":testsrc", std::nullopt },
        { "testsrc", std::nullopt },
        { "v4l2:video0", std::nullopt },
        // A camera is a video node, not any file or device a path can name.
        { "v4l2:/dev/v4l/by-id/usb-Maker_Cam-video-index0",
            CaptureDevice { "v4l2", "/dev/v4l/by-id/usb-Maker_Cam-video-index0" } },
        { "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0",
            CaptureDevice { "v4l2", "/dev/v4l/by-path/pci-0000:00:14.0-usb-0:1:1.0-video-index0" } },
        { "v4l2:/etc/passwd", std::nullopt },
        { "/tmp/clip.mp4", std::nullopt },
        { "/dev/watchdog", std::nullopt },
        { "/dev/sda", std::nullopt },
        { "/dev/video", std::nullopt },
        { "/dev/video0/../sda", std::nullopt },
        { "/dev/v4l/by-id/../../sda", std::nullopt },
        { "/dev/v4l/by-id/..", std::nullopt },
        { "/dev/v4l/by-id/", std::nullopt },
    };
    for (auto& test : cases)
        EXPECT_EQ(CaptureDevice::fromSetting(test.setting), test.device) << test.setting;
}

// A generated test picture draws from its options alone: no source that reads a file or the network, no chain of
// filters, and nothing so large that opening it takes seconds and the machine's memory.
TEST(CaptureDeviceTest, OnlyGeneratedPicturesOfBoundedSizeAreTestCameras)
{
    struct Case {
        const char* description;
        bool allowed;
    };
    const Case cases[] = {
        { "testsrc", true },
        { "testsrc2=size=1280x720:rate=30", true },
        { "smptebars=s=640x480:r=30000/1001:d=2.5", true },
        { "color=c=red:size=320x240", true },
        { "color=color=0x336699", true },
        { "nullsrc=size=3840x2160", true },
        { "rgbtestsrc=sar=1/1", true },
        // Files and the network.
        { "movie=/etc/passwd", false },
        { "amovie=/tmp/sound.wav", false },
        { "movie=http\\://example.com/feed.mp4", false },
        { "testsrc,movie=clip.mp4", false },
        { "testsrc[out0];movie=clip.mp4[out1]", false },
        { "testsrc=size=320x240,format=gray", false },
        { "testsrc=filename=/etc/passwd", false },
        { "sendcmd=f=/etc/passwd", false },
        { "color=c='red:size=320x240'", false },
        // Too large or too fast.
        { "nullsrc=size=32768x32768", false },
        { "testsrc=size=3841x100", false },
        { "testsrc=size=3840x3840", false },
        { "testsrc=rate=100000", false },
        // Not as written here.
        { "testsrc=320x240", false },
        { "testsrc=size=hd720", false },
        { "testsrc=size=-320x240", false },
        { "testsrc=", false },
        { "testsrc=size=", false },
        { "testsrc=:rate=30", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        CaptureDevice device { "lavfi", c.description };
        EXPECT_EQ(device.check().hasValue(), c.allowed);
        EXPECT_EQ(CaptureDevice::fromSetting(std::string("lavfi:") + c.description).has_value(), c.allowed);
    }
}

TEST(CaptureDeviceTest, OnlyANodeThatCapturesIsACamera)
{
    testing_support::TempHome home;
    auto devices = home.path() / "dev";
    std::filesystem::create_directories(devices / "video1");
    std::ofstream(devices / "video0") << "not a device";
    EXPECT_FALSE(CaptureDevice::firstVideoNode(devices));
    EXPECT_FALSE(CaptureDevice::firstVideoNode(home.path() / "missing"));
}

class CaptureSessionTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // Generous: the test source keeps its own frame rate in real time.
    static constexpr double kTimeout = 60;

    Ref<CaptureSession> startSession(const std::string& source)
    {
        auto session = CaptureSession::create({ "lavfi", source });
        session->setInterruptionHandler([this](const base::Error& error) { interruption = error; });
        session->start([this](base::Expected<void> result) { opened = std::move(result); });
        EXPECT_TRUE(loop.runUntil([&] { return opened.has_value(); }, kTimeout));
        return session;
    }

    base::Expected<std::filesystem::path> stopRecording(CaptureSession& session)
    {
        std::optional<base::Expected<std::filesystem::path>> result;
        session.stopRecording([&](base::Expected<std::filesystem::path> movie) { result = std::move(movie); });
        EXPECT_TRUE(loop.runUntil([&] { return result.has_value(); }, kTimeout));
        return result ? *result : base::makeError(base::ErrorCode::Timeout, "no answer");
    }

    // What a headless script's `wait` does: the app's clock moves a frame at a time, and the work owed by
    // then (the pictures due) is finished before it moves on.
    void advance(double seconds) { EXPECT_TRUE(testing_support::advanceFrameByFrame(loop, seconds)); }

    std::optional<base::Expected<void>> opened;
    std::optional<base::Error> interruption;
};

TEST_F(CaptureSessionTest, ShowsTheCameraAndRecordsAMovieOfWhatItShows)
{
    auto session = startSession("testsrc=size=320x240:rate=30");
    ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
    EXPECT_EQ(session->frameSize(), (gfx::IntSize { 320, 240 }));
    int shown = 0;
    session->setFrameObserver([&](const Ref<gfx::Image>&) { ++shown; });
    advance(0.1);
    EXPECT_GE(shown, 2);
    ASSERT_TRUE(session->currentImage());
    EXPECT_EQ(session->currentImage()->pixelWidth(), 320);

    auto path = home.path() / "movie.mp4";
    ASSERT_TRUE(session->startRecording(path).hasValue());
    EXPECT_TRUE(session->isRecording());
    EXPECT_FALSE(session->startRecording(home.path() / "second.mp4").hasValue()) << "one recording at a time";
    advance(0.5);
    auto movie = stopRecording(*session);
    ASSERT_TRUE(movie.hasValue()) << movie.error().toString();
    EXPECT_EQ(movie.value(), path);
    EXPECT_FALSE(session->isRecording());
    auto asset = av::Asset::open(path);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    EXPECT_GE(asset.value()->duration().seconds(), 0.5);
    auto track = asset.value()->firstTrack(av::MediaType::Video);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->naturalSize, (gfx::Size { 320, 240 }));
    EXPECT_FALSE(interruption);
}

// A generated camera keeps the app's clock, as a real one keeps the world's: two seconds of a script's waiting
// record two seconds of movie however fast the machine is, and a clock that stands still records nothing more.
TEST_F(CaptureSessionTest, AGeneratedCameraKeepsTheAppsClock)
{
    auto session = startSession("testsrc=size=320x240:rate=30");
    ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
    auto settled = base::finishBackgroundWork(loop, kTimeout);
    ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    auto path = home.path() / "two-seconds.mp4";
    ASSERT_TRUE(session->startRecording(path).hasValue());
    advance(1.0);
    EXPECT_NEAR(session->recordedSeconds(), 1.0, 1.5 / 30);
    settled = base::finishBackgroundWork(loop, kTimeout);
    ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    EXPECT_NEAR(session->recordedSeconds(), 1.0, 1.5 / 30) << "pictures came while the clock stood still";
    advance(1.0);
    EXPECT_NEAR(session->recordedSeconds(), 2.0, 1.5 / 30);
    auto movie = stopRecording(*session);
    ASSERT_TRUE(movie.hasValue()) << movie.error().toString();
    auto asset = av::Asset::open(path);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    EXPECT_NEAR(asset.value()->duration().seconds(), 2.0, 1.5 / 30);
}

// Settling the app (what a UI script's `settle` and `wait` do) is the condition a script waits on: it must
// not return while the camera's first picture, or a recording's first picture, is still on its way.
TEST_F(CaptureSessionTest, SettlingWaitsForTheFirstPictureAndTheFirstRecordedOne)
{
    auto session = CaptureSession::create({ "lavfi", "testsrc=size=160x120:rate=30" });
    session->start([this](base::Expected<void> result) { opened = std::move(result); });
    EXPECT_EQ(base::OutsideWork::unfinishedCount(), 1u);
    auto settled = base::finishBackgroundWork(loop, kTimeout);
    ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    ASSERT_TRUE(opened && opened->hasValue());
    EXPECT_TRUE(session->currentImage()) << "settled before the first picture was shown";

    auto path = home.path() / "settled.mp4";
    ASSERT_TRUE(session->startRecording(path).hasValue());
    settled = base::finishBackgroundWork(loop, kTimeout);
    ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    // Stopped at once after settling, the movie holds at least that picture: settling waited for it.
    auto movie = stopRecording(*session);
    ASSERT_TRUE(movie.hasValue()) << movie.error().toString();
    EXPECT_TRUE(av::Asset::open(movie.value()).hasValue());

    // Stopped before any picture: nothing is left waiting.
    session->start([](base::Expected<void>) {});
    session->stop();
    EXPECT_EQ(base::OutsideWork::unfinishedCount(), 0u);
}

TEST_F(CaptureSessionTest, ACameraThatCannotBeOpenedSaysWhy)
{
    // A movie the generated source could play is a file, not a camera, however the device was made.
    auto movie = home.path() / "clip.mp4";
    ASSERT_TRUE(av::testing::writeClip(movie, {}).hasValue());
    for (auto device : { CaptureDevice { "v4l2", (home.path() / "video9").string() },
             CaptureDevice { "lavfi", "nosuchsource=size=320x240" },
             CaptureDevice { "lavfi", "movie=" + movie.string() },
             CaptureDevice { "lavfi", "nullsrc=size=32768x32768" } }) {
        opened.reset();
        auto session = CaptureSession::create(device);
        session->start([this](base::Expected<void> result) { opened = std::move(result); });
        // Settling ends once the failure is reported: no picture is waited for.
        auto settled = base::finishBackgroundWork(loop, kTimeout);
        ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
        ASSERT_TRUE(opened.has_value()) << device.name;
        ASSERT_FALSE(opened->hasValue()) << device.name;
        EXPECT_NE(opened->error().message.find("the camera"), std::string::npos) << opened->error().message;
        EXPECT_FALSE(session->startRecording(home.path() / "never.mp4").hasValue());
        EXPECT_FALSE(std::filesystem::exists(home.path() / "never.mp4"));
    }
}

// A recording takes its sound from the first input that opens, from its first picture on, on the app's clock as
// the pictures are; without one it is a movie without sound.
TEST_F(CaptureSessionTest, ARecordingHasTheSoundOfTheFirstInputThatOpens)
{
    const av::AudioCaptureDevice tone { "lavfi", "sine=frequency=440:sample_rate=8000" };
    struct Case {
        const char* label;
        std::vector<av::AudioCaptureDevice> inputs;
        bool sound;
    };
    const Case cases[] = {
        { "a generated tone", { tone }, true },
        { "a server source that is not there, then the tone", { { "pulse", "vantor-no-such-source" }, tone }, true },
        { "no sound input", {}, false },
        { "only an input that may not be opened", { { "lavfi", "amovie=/etc/passwd" } }, false },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        opened.reset();
        auto session = startSession("testsrc=size=160x120:rate=30");
        ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
        ASSERT_TRUE(loop.runUntil([&] { return session->currentImage() != nullptr; }, kTimeout));
        session->setSoundInputsForTesting([&] { return c.inputs; });
        auto path = home.path() / ("sound-" + std::to_string(index++) + ".mp4");
        ASSERT_TRUE(session->startRecording(path).hasValue());
        advance(1.0);
        auto movie = stopRecording(*session);
        ASSERT_TRUE(movie.hasValue()) << movie.error().toString();
        auto asset = av::Asset::open(path);
        ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
        auto video = asset.value()->firstTrack(av::MediaType::Video);
        ASSERT_TRUE(video);
        auto audio = asset.value()->firstTrack(av::MediaType::Audio);
        ASSERT_EQ(audio.has_value(), c.sound);
        if (audio) {
            EXPECT_EQ(audio->sampleRate, 8000);
            EXPECT_EQ(audio->channelCount, 1);
            EXPECT_NEAR(audio->timeRange.start.seconds(), video->timeRange.start.seconds(), 0.05);
            EXPECT_NEAR(audio->timeRange.duration.seconds(), video->timeRange.duration.seconds(), 0.15);
        }
        session->stop();
    }
}

// A recording stops wherever the tone is: its sound fades out over the last milliseconds rather than stopping on a
// loud sample, heard as a tick at the movie's end.
TEST_F(CaptureSessionTest, ARecordingsSoundFadesOutAtItsEnd)
{
    auto session = startSession("testsrc=size=160x120:rate=30");
    ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
    session->setSoundInputsForTesting([] {
        return std::vector { av::AudioCaptureDevice { "lavfi", "sine=frequency=440:sample_rate=8000" } };
    });
    auto path = home.path() / "tone.mp4";
    ASSERT_TRUE(session->startRecording(path).hasValue());
    advance(1.0);
    auto movie = stopRecording(*session);
    ASSERT_TRUE(movie.hasValue()) << movie.error().toString();
    auto asset = av::Asset::open(path);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    auto track = asset.value()->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(track);
    auto reader = av::AssetReader::create(asset.value()).value();
    ASSERT_TRUE(reader->addAudioOutput(0, 1).hasValue());
    ASSERT_TRUE(reader->startReading().hasValue());
    std::vector<float> sound;
    av::Time first = av::Time::invalid();
    while (auto buffer = reader->copyNextAudioBuffer()) {
        if (!first.isValid())
            first = buffer->presentationTime;
        sound.insert(sound.end(), buffer->samples.begin(), buffer->samples.end());
    }
    ASSERT_TRUE(first.isValid());
    // Where the sound ends, as the movie says.
    auto end = size_t(std::llround((track->timeRange.end() - first).seconds() * 8000));
    ASSERT_GE(sound.size(), end);
    ASSERT_GT(end, 800u);
    auto loudest = [&](size_t from, size_t to) {
        float peak = 0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(sound[i]));
        return peak;
    };
    // The generated tone's level is an eighth.
    EXPECT_NEAR(loudest(end - 800, end - 100), 0.125f, 0.02f) << "the tone before the fade";
    EXPECT_LT(loudest(end - 8, end), 0.02f) << "the last millisecond";
    EXPECT_LT(loudest(end, sound.size()), 0.02f) << "after the end";
}

TEST_F(CaptureSessionTest, ACameraThatStopsMidRecordingKeepsWhatWasRecorded)
{
    // The source ends after a second, as an unplugged camera stops.
    auto session = startSession("testsrc=size=160x120:rate=30:duration=1");
    ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
    ASSERT_TRUE(loop.runUntil([&] { return session->currentImage() != nullptr; }, kTimeout));
    auto path = home.path() / "cut-short.mp4";
    ASSERT_TRUE(session->startRecording(path).hasValue());
    advance(1.5);
    ASSERT_TRUE(interruption.has_value());
    EXPECT_NE(interruption->message.find("stopped"), std::string::npos) << interruption->message;
    auto movie = stopRecording(*session);
    ASSERT_TRUE(movie.hasValue()) << movie.error().toString();
    auto asset = av::Asset::open(movie.value());
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    EXPECT_GT(asset.value()->duration().seconds(), 0.1);
    EXPECT_LE(asset.value()->duration().seconds(), 1.05);
    // Handed over once.
    EXPECT_FALSE(stopRecording(*session).hasValue());
}

TEST_F(CaptureSessionTest, ACameraThatStopsWhileNotRecordingLeavesNoMovie)
{
    auto session = startSession("testsrc=size=160x120:rate=30:duration=0.2");
    ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
    advance(0.5);
    ASSERT_TRUE(interruption.has_value());
    EXPECT_FALSE(stopRecording(*session).hasValue());
}

TEST_F(CaptureSessionTest, ClosingWhileRecordingLeavesNothingBehind)
{
    auto path = home.path() / "abandoned.mp4";
    {
        auto session = startSession("testsrc=size=160x120:rate=30");
        ASSERT_TRUE(opened->hasValue()) << opened->error().toString();
        ASSERT_TRUE(loop.runUntil([&] { return session->currentImage() != nullptr; }, kTimeout));
        ASSERT_TRUE(session->startRecording(path).hasValue());
        advance(0.2);
        ASSERT_GT(session->recordedSeconds(), 0);
    }
    loop.runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(path));
    for (auto& entry : std::filesystem::directory_iterator(home.path()))
        EXPECT_EQ(entry.path().filename().string().find("abandoned"), std::string::npos) << entry.path();
}

// Stopping never waits for the device's thread: a device whose open hangs (held here on its way in) leaves the main
// thread free, and nothing of the stopped thread reaches the session afterwards. The thread is still joined: the
// work the app waits on to settle ends only with it.
TEST_F(CaptureSessionTest, StopReturnsWhileTheDeviceIsStillOpening)
{
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered { false };
        bool released { false };
        bool gaveUp { false };
    };
    auto gate = std::make_shared<Gate>();
    auto observer = CaptureSession::installOpeningObserverForTesting([gate] {
        std::unique_lock lock(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        // Bounded only so that a stop that waits for this thread fails the test instead of hanging it.
        if (!gate->changed.wait_for(lock, std::chrono::duration<double>(kTimeout), [&] { return gate->released; }))
            gate->gaveUp = true;
    });
    auto session = CaptureSession::create({ "lavfi", "testsrc=size=160x120:rate=30" });
    session->start([this](base::Expected<void> result) { opened = std::move(result); });
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(
            gate->changed.wait_for(lock, std::chrono::duration<double>(kTimeout), [&] { return gate->entered; }));
    }
    session->stop();
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_FALSE(gate->gaveUp) << "stop() waited for the device's open";
        gate->released = true;
    }
    gate->changed.notify_all();
    EXPECT_EQ(base::OutsideWork::unfinishedCount(), 0u);
    auto settled = base::finishBackgroundWork(loop, kTimeout);
    ASSERT_TRUE(settled.hasValue()) << settled.error().toString();
    loop.runUntilIdle();
    EXPECT_FALSE(opened) << "a stopped session hears nothing of its device";
    EXPECT_FALSE(session->currentImage());
}

} // namespace
