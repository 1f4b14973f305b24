/*
 * Runs exports to a file and then reads that file back to judge them. Each test writes or builds a
 * source, configures a session, waits for its completion through one helper, and checks status,
 * error, frame times and the files left in the temporary home. Source clips carry a readable frame
 * number in every picture, so a test can tell which source frame ended up at which output time.
 * The sound test instead decodes both source and result with the ffmpeg program and compares
 * loudness and steps between samples.
 */
#include "platform/av/ExportSession.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>

#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/Composition.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using namespace av;
using av::testing::ClipSpec;

// One decoded picture of an exported file. The index is the frame number read back from the
// picture itself, or -1 where a black picture shows none.
struct ReadFrame {
    Time time;
    int index;
    Ref<gfx::Image> image;
};

class ExportSessionTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    // The file name must contain "source", or leftovers() would count the input as something the
    // export left behind.
    Ref<Asset> clip(const ClipSpec& spec, const std::string& name = "source.mp4")
    {
        EXPECT_TRUE(av::testing::writeClip(home.path() / name, spec).hasValue());
        return Asset::open(home.path() / name).value();
    }

    std::filesystem::path output() const { return home.path() / "export_video.mp4"; }

    // Runs the export to its completion, which must come exactly once and off the main thread; like the app,
    // the completion hops to the main queue.
    void exportAndWait(ExportSession& session)
    {
        // The counter is a plain int because it is only touched on the main loop, where the
        // completion posts its increment. The flag is atomic because the completion writes it on
        // its own thread, and it starts as true so that it must be actively cleared for the check
        // below to pass.
        int completions = 0;
        std::atomic<bool> onMain { true };
        session.exportAsynchronously([&] {
            onMain = loop.isCurrent();
            base::RunLoop::postToMain([&] { ++completions; });
        });
        ASSERT_TRUE(loop.runUntil([&] { return completions == 1; }, 60));
        // Draining the loop gives a second completion, if one was already posted, the chance to
        // raise the count to 2 and fail the next check.
        loop.runUntilIdle();
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(onMain.load());
    }

    // Outputs are added before reading starts, and the reader is then drained until it returns no
    // frame. The image is kept with each entry so that tests can sample pixels after the reader is
    // gone.
    static std::vector<ReadFrame> readFrames(const std::filesystem::path& file)
    {
        std::vector<ReadFrame> frames;
        auto reader = AssetReader::create(Asset::open(file).value()).value();
        EXPECT_TRUE(reader->addVideoOutput(VideoPixelFormat::BGRA).hasValue());
        EXPECT_TRUE(reader->startReading().hasValue());
        while (auto frame = reader->copyNextVideoFrame()) {
            Ref<gfx::Image> image = frame->image();
            frames.push_back({ frame->presentationTime(), av::testing::frameIndexOf(*image), image });
        }
        return frames;
    }

    // Names the files an export put in the home: its output and whatever working files it failed
    // to remove. The inputs are filtered out by name, so an empty result means the export left
    // nothing at all.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (const std::string& name : av::testing::filesIn(home.path())) {
            if (name != "photos" && name.find("source") == std::string::npos && name != "precious.mp4")
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(ExportSessionTest, TrimKeepsTheFrameOnScreenAtTheStartAndCutsAudioToTheRange)
{
    ClipSpec spec;
    spec.frameCount = 30;
    spec.audioSeconds = 1;
    Ref<ExportSession> session = ExportSession::create(clip(spec), ExportSession::Preset::HighestQuality);
    session->setOutputUrl(output());
    session->setTimeRange(TimeRange::fromStartToEnd(Time(1, 4), Time(3, 4)));
    exportAndWait(*session);
    ASSERT_EQ(session->status(), ExportSession::Status::Completed) << session->error()->toString();
    EXPECT_FLOAT_EQ(session->progress(), 1);

    Ref<Asset> result = Asset::open(output()).value();
    // The track lasts exactly the half second asked for, even though the first kept frame began
    // before the range did.
    EXPECT_EQ(result->firstTrack(MediaType::Video)->timeRange.duration, Time(1, 2));
    std::vector<ReadFrame> frames = readFrames(output());
    // Frame 7 (0.233 s to 0.267 s) is on screen at 0.25 s; frame 22 is the last that starts before 0.75 s.
    ASSERT_EQ(frames.size(), 16u);
    // Frame 7 began at 7/30 s, before the cut, so its time is pulled up to zero. Frame 8 keeps its
    // distance from the cut: 8/30 - 1/4 = 1/60 s. Frames 7 to 22 make 16.
    EXPECT_EQ(frames.front().time, Time::zero());
    EXPECT_EQ(frames.front().index, 7);
    EXPECT_EQ(frames[1].time, Time(1, 60)) << frames[1].time.toString();
    EXPECT_EQ(frames[1].index, 8);
    EXPECT_EQ(frames.back().index, 22);

    auto reader = AssetReader::create(result).value();
    ASSERT_TRUE(reader->addAudioOutput().hasValue());
    ASSERT_TRUE(reader->startReading().hasValue());
    size_t samples = 0;
    while (auto buffer = reader->copyNextAudioBuffer())
        samples += buffer->frameCount();
    // Half a second at 44100 samples a second is 22050. The tolerance of 1024 samples is about 23
    // ms.
    EXPECT_NEAR(static_cast<double>(samples), 22050, 1024);
    EXPECT_EQ(leftovers(), (std::vector<std::string> { "export_video.mp4" }));
}

TEST_F(ExportSessionTest, TrimOnFrameBoundariesAndTheWholeClipKeepTheTransform)
{
    ClipSpec spec;
    spec.frameCount = 30;
    spec.transform = { 0, 1, -1, 0, 48, 0 };
    Ref<Asset> source = clip(spec);
    // The end of a range is exclusive: from 10/30 to 20/30 s, frame 20 starts exactly at the end
    // and is left out, giving 10 frames. The last range reaches to 5 s but the clip ends at 1 s,
    // so only frames 25 to 29 remain.
    struct Case {
        const char* name;
        std::optional<TimeRange> range;
        int firstIndex;
        size_t count;
    };
    const Case cases[] = {
        { "frames 10 to 19", TimeRange::fromStartToEnd(Time(10, 30), Time(20, 30)), 10, 10 },
        { "whole clip", std::nullopt, 0, 30 },
        { "range past the end is clamped", TimeRange::fromStartToEnd(Time(25, 30), Time(5, 1)), 25, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one output path, and an export refuses to write over an existing file,
        // so the previous result has to go first.
        std::filesystem::remove(output());
        Ref<ExportSession> session = ExportSession::create(source, ExportSession::Preset::MediumQuality);
        session->setOutputUrl(output());
        if (c.range)
            session->setTimeRange(*c.range);
        exportAndWait(*session);
        ASSERT_EQ(session->status(), ExportSession::Status::Completed);
        std::vector<ReadFrame> frames = readFrames(output());
        ASSERT_EQ(frames.size(), c.count);
        for (size_t i = 0; i < frames.size(); ++i) {
            // Output times restart at zero whatever the range, while the picture numbers go on
            // from the first source frame kept.
            EXPECT_EQ(frames[i].time, Time(static_cast<int64_t>(i), 30)) << i;
            EXPECT_EQ(frames[i].index, c.firstIndex + static_cast<int>(i));
        }
        Ref<Asset> result = Asset::open(output()).value();
        EXPECT_EQ(result->firstTrack(MediaType::Video)->preferredTransform, gfx::AffineTransform(0, 1, -1, 0, 48, 0));
        EXPECT_FALSE(result->firstTrack(MediaType::Audio));
    }
}

TEST_F(ExportSessionTest, AVideoCompositionRendersEachFrameAndTheHookDrawsOverIt)
{
    ClipSpec spec;
    spec.frameCount = 30;
    spec.transform = { 0, 1, -1, 0, 48, 0 };
    Ref<Asset> source = clip(spec);
    Ref<Composition> composition = Composition::fromAsset(source);
    Ref<CompositionTrack> track = composition->tracksWithMediaType(MediaType::Video).front();

    // Upright at half size (24x32), then the opacity drops to 0 at 0.6 s.
    VideoCompositionLayerInstruction layer(track->trackId());
    // The order matters: turning first gives a 48x64 picture at the origin, and halving then gives
    // 24x32 in the left half of the 48x32 canvas. Scaling first would leave the full 48 offset in
    // place and put the picture on the right.
    layer.setTransform(
        gfx::AffineTransform(0, 1, -1, 0, 48, 0).concatenating(gfx::AffineTransform::makeScale(0.5, 0.5)),
        Time::zero());
    layer.setOpacity(0, Time(3, 5));
    VideoComposition videoComposition;
    videoComposition.renderSize = { 48, 32 };
    videoComposition.frameDuration = Time(1, 10);
    videoComposition.instructions.push_back({ { Time::zero(), Time(1, 1) }, { layer }, gfx::Color::black() });
    std::vector<Time> hookTimes;
    std::mutex hookMutex;
    videoComposition.compositingHook = [&](gfx::GraphicsContext& context, const gfx::Image& video, Time time) {
        // The hook does not run on the main thread's schedule, so the list it shares with the test
        // is locked while it grows.
        std::lock_guard lock(hookMutex);
        hookTimes.push_back(time);
        // The video layer sits on the right half; a red bar covers the left.
        EXPECT_EQ(video.pixelSize(), gfx::IntSize(48, 32));
        // Draws the rendered canvas at its own size but 24 to the right, which moves the layer
        // from the left half to the right; what passes the canvas edge is cut off.
        context.drawImage(video, gfx::Rect(24, 0, 48, 32));
        context.setFillColor(gfx::Color(1, 0, 0, 1));
        context.fillRect(gfx::Rect(0, 0, 24, 32));
    };

    Ref<ExportSession> session = ExportSession::create(composition, ExportSession::Preset::MediumQuality);
    session->setOutputUrl(output());
    session->setTimeRange(TimeRange::fromStartToEnd(Time(1, 10), Time(9, 10)));
    session->setVideoComposition(videoComposition);
    exportAndWait(*session);
    ASSERT_EQ(session->status(), ExportSession::Status::Completed) << session->error()->toString();

    // The hook is given composition times, not output times: the range from 0.1 to 0.9 s at a
    // tenth per frame gives 0.1 up to 0.8, with the end left out. The exported frames themselves
    // are numbered from zero.
    EXPECT_EQ(hookTimes,
        (std::vector<Time> {
            Time(1, 10), Time(2, 10), Time(3, 10), Time(4, 10), Time(5, 10), Time(6, 10), Time(7, 10), Time(8, 10) }));
    std::vector<ReadFrame> frames = readFrames(output());
    ASSERT_EQ(frames.size(), 8u);
    // The layer has already turned the pixels, so the file must not carry the source's transform
    // too, or players would turn the picture twice.
    EXPECT_TRUE(Asset::open(output()).value()->firstTrack(MediaType::Video)->preferredTransform.isIdentity());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const gfx::Image& image = *frames[i].image;
        EXPECT_EQ(image.pixelSize(), gfx::IntSize(48, 32));
        EXPECT_EQ(frames[i].time, Time(static_cast<int64_t>(i), 10));
        // Lossy encoding shifts colours, so the checks allow a margin on each channel instead of
        // exact values.
        EXPECT_TRUE(av::testing::channelsNear(image.pixelAt(6, 16), { 255, 0, 0, 255 }, 40));
        // Composition time (i + 1) / 10 s shows source frame 3 (i + 1), upright: white at the top right.
        if (i + 1 < 6) {
            // With i = 4 the composition time is 0.5 s and the picture is source frame 15. With i
            // = 5 it is 0.6 s, where the opacity is already 0 and only the black background is
            // left.
            EXPECT_EQ(av::testing::frameIndexAt(image, 30, 28), 3 * static_cast<int>(i + 1));
            EXPECT_TRUE(av::testing::isWhiteAt(image, 42, 4));
        } else {
            EXPECT_TRUE(av::testing::channelsNear(image.pixelAt(36, 16), { 0, 0, 0, 255 }, 16));
        }
    }
}

TEST_F(ExportSessionTest, OddRenderSizesBecomeEven)
{
    ClipSpec spec;
    spec.frameCount = 3;
    Ref<ExportSession> session = ExportSession::create(clip(spec), ExportSession::Preset::MediumQuality);
    VideoComposition videoComposition;
    // Both sides go down to the nearest even number, never up: 47.4 becomes 46 and 33 becomes 32.
    // There are no instructions here, and the export must still complete.
    videoComposition.renderSize = { 47.4, 33 };
    videoComposition.frameDuration = Time(1, 30);
    session->setVideoComposition(videoComposition);
    session->setOutputUrl(output());
    exportAndWait(*session);
    ASSERT_EQ(session->status(), ExportSession::Status::Completed);
    EXPECT_EQ(Asset::open(output()).value()->firstTrack(MediaType::Video)->naturalSize, gfx::Size(46, 32));
}

TEST_F(ExportSessionTest, EmptyStretchesOfACompositionAreBlack)
{
    ClipSpec spec;
    spec.frameCount = 6;
    Ref<Asset> source = clip(spec);
    Ref<Composition> composition = Composition::create();
    Ref<CompositionTrack> video = composition->addMutableTrack(MediaType::Video);
    // Starting the piece at 0.1 s leaves an empty stretch before it. The piece takes the first
    // three of the six source frames.
    ASSERT_TRUE(
        video->insertTimeRange(
                 { Time::zero(), Time(1, 10) }, source, *source->firstTrack(MediaType::Video), Time(1, 10))
            .hasValue());
    Ref<ExportSession> session = ExportSession::create(composition, ExportSession::Preset::MediumQuality);
    session->setOutputUrl(output());
    exportAndWait(*session);
    ASSERT_EQ(session->status(), ExportSession::Status::Completed);
    std::vector<ReadFrame> frames = readFrames(output());
    // Without a video composition the whole gap is a single black frame held until the clip
    // starts, followed by source frames 0, 1 and 2 at 0.1, 0.133 and 0.167 s.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].time, Time::zero());
    EXPECT_TRUE(av::testing::channelsNear(frames[0].image->pixelAt(40, 30), { 0, 0, 0, 255 }, 16));
    EXPECT_EQ(frames[1].time, Time(1, 10));
    EXPECT_EQ(frames[1].index, 0);
    EXPECT_EQ(frames[3].index, 2);
    EXPECT_EQ(Asset::open(output()).value()->duration(), Time(1, 5));
}

TEST_F(ExportSessionTest, AVideoCompositionOverBlankStretchesMakesItsOwnFrames)
{
    Ref<Composition> composition = Composition::create();
    Ref<CompositionTrack> video = composition->addMutableTrack(MediaType::Video);
    // The track holds no media at all, so no frame can come from a source. The five pictures
    // follow from the frame duration alone: half a second at a tenth each.
    video->insertEmptyTimeRange({ Time::zero(), Time(1, 2) });
    VideoComposition videoComposition;
    videoComposition.renderSize = { 48, 32 };
    videoComposition.frameDuration = Time(1, 10);
    videoComposition.instructions.push_back({ { Time::zero(), Time(1, 2) }, {}, gfx::Color::black() });
    videoComposition.compositingHook = [](gfx::GraphicsContext& context, const gfx::Image&, Time time) {
        // The colour depends on the time passed in, so the output shows that each frame was drawn
        // for its own moment: 0, 0.1 and 0.2 s are red, 0.3 and 0.4 s blue.
        context.setFillColor(time < Time(1, 4) ? gfx::Color(1, 0, 0, 1) : gfx::Color(0, 0, 1, 1));
        context.fillRect(gfx::Rect(0, 0, 48, 32));
    };
    Ref<ExportSession> session = ExportSession::create(composition, ExportSession::Preset::MediumQuality);
    session->setOutputUrl(output());
    session->setVideoComposition(videoComposition);
    exportAndWait(*session);
    ASSERT_EQ(session->status(), ExportSession::Status::Completed) << session->error()->toString();
    std::vector<ReadFrame> frames = readFrames(output());
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_TRUE(av::testing::channelsNear(frames[0].image->pixelAt(24, 16), { 255, 0, 0, 255 }, 40));
    EXPECT_TRUE(av::testing::channelsNear(frames[4].image->pixelAt(24, 16), { 0, 0, 255, 255 }, 40));

    // Without a video composition there is still nothing to show.
    Ref<ExportSession> plain = ExportSession::create(composition, ExportSession::Preset::MediumQuality);
    // A path of its own, because the first export's file already exists and would make this one
    // fail for the wrong reason.
    plain->setOutputUrl(home.path() / "plain.mp4");
    exportAndWait(*plain);
    EXPECT_EQ(plain->status(), ExportSession::Status::Failed);
}

// With a timing track the pictures come where its frames begin, so uneven frame times stay; an empty stretch
// before the clip goes on at the frame duration and ends where the clip starts.
TEST_F(ExportSessionTest, AVideoCompositionCanTakeItsFrameTimesFromASourceTrack)
{
    ClipSpec spec;
    // Frame lengths in hundredths of a second, 60 in all, so the frames begin at 0, 8, 17, 47 and
    // 49. Placed a quarter second in, they begin at 25, 33, 42, 72 and 74.
    spec.frameCentiseconds = { 8, 9, 30, 2, 11 };
    Ref<Asset> source = clip(spec);
    Ref<Composition> composition = Composition::create();
    Ref<CompositionTrack> video = composition->addMutableTrack(MediaType::Video);
    ASSERT_TRUE(video
                    ->insertTimeRange(
                        { Time::zero(), Time(60, 100) }, source, *source->firstTrack(MediaType::Video), Time(1, 4))
                    .hasValue());
    // No settings are needed on the layer: it defaults to full opacity and no transform.
    VideoCompositionLayerInstruction layer(video->trackId());
    VideoComposition videoComposition;
    videoComposition.renderSize = { 64, 48 };
    videoComposition.frameDuration = Time(1, 10);
    videoComposition.sourceTrackIDForFrameTiming = video->trackId();
    videoComposition.instructions.push_back({ { Time::zero(), Time(85, 100) }, { layer }, gfx::Color::black() });
    Ref<ExportSession> session = ExportSession::create(composition, ExportSession::Preset::MediumQuality);
    session->setOutputUrl(output());
    session->setVideoComposition(videoComposition);
    exportAndWait(*session);
    ASSERT_EQ(session->status(), ExportSession::Status::Completed) << session->error()->toString();

    struct Expected {
        int centiseconds;
        int index;
    };
    // The gap steps by the frame duration to 0, 10 and 20; the next step would be 30, but the clip
    // takes over at 25. The black pictures carry no number and read as -1.
    const Expected expected[]
        = { { 0, -1 }, { 10, -1 }, { 20, -1 }, { 25, 0 }, { 33, 1 }, { 42, 2 }, { 72, 3 }, { 74, 4 } };
    std::vector<ReadFrame> frames = readFrames(output());
    ASSERT_EQ(frames.size(), std::size(expected));
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].time, Time(expected[i].centiseconds, 100));
        EXPECT_EQ(frames[i].index, expected[i].index);
    }
    EXPECT_EQ(Asset::open(output()).value()->duration(), Time(85, 100));
}

TEST_F(ExportSessionTest, FailuresReachTheCompletionAndLeaveNoFile)
{
    ClipSpec spec;
    spec.frameCount = 60;
    spec.size = { 160, 120 };
    // Puts the movie's index ahead of its samples, so the file cut in half below can still be
    // opened and fails only once the export reaches the missing samples.
    spec.optimizeForNetworkUse = true;
    Ref<Asset> good = clip(spec);
    std::string bytes = av::testing::readBytes(home.path() / "source.mp4");
    // Both the cut copy and its original have "source" in their names and so stay out of
    // leftovers().
    av::testing::writeBytes(home.path() / "source-cut.mp4", bytes.substr(0, bytes.size() / 2));
    Ref<Asset> cut = Asset::open(home.path() / "source-cut.mp4").value();
    av::testing::writeBytes(home.path() / "precious.mp4", "keep me");

    // The good clip is two seconds long. The empty range starts at 1 s, inside it, so only its
    // zero length can be at fault. The range starting at 5 s has nothing left once it is limited
    // to the clip, unlike one that merely ends too late, which is shortened and exported.
    struct Case {
        const char* name;
        Ref<Asset> asset;
        std::optional<TimeRange> range;
        std::filesystem::path output;
        base::ErrorCode code;
    };
    const Case cases[] = {
        { "truncated source", cut, std::nullopt, output(), base::ErrorCode::Decode },
        { "empty range", good, TimeRange { Time(1, 1), Time::zero() }, output(), base::ErrorCode::InvalidArgument },
        { "range after the end", good, TimeRange { Time(5, 1), Time(1, 1) }, output(),
            base::ErrorCode::InvalidArgument },
        { "output exists", good, std::nullopt, home.path() / "precious.mp4", base::ErrorCode::Io },
        { "no output folder", good, std::nullopt, home.path() / "missing" / "out.mp4", base::ErrorCode::NotFound },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ExportSession> session = ExportSession::create(c.asset, ExportSession::Preset::MediumQuality);
        session->setOutputUrl(c.output);
        if (c.range)
            session->setTimeRange(*c.range);
        exportAndWait(*session);
        EXPECT_EQ(session->status(), ExportSession::Status::Failed);
        ASSERT_TRUE(session->error());
        EXPECT_EQ(session->error()->code, c.code) << session->error()->toString();
        EXPECT_TRUE(leftovers().empty());
    }
    // A refused export must leave the file already at its output path untouched, not just report
    // the error.
    EXPECT_EQ(av::testing::readBytes(home.path() / "precious.mp4"), "keep me");
}

TEST_F(ExportSessionTest, AZeroLengthVideoHasNothingToExport)
{
    // A file with a declared video track and no samples, as a recorder stopped at once leaves behind.
    std::filesystem::path file = home.path() / "source-empty.mp4";
    AVFormatContext* format = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&format, nullptr, "mp4", file.c_str()), 0);
    AVStream* stream = avformat_new_stream(format, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = 64;
    stream->codecpar->height = 48;
    // Set before the header is written, since that is when the muxer settles the stream's time
    // base.
    stream->time_base = { 1, 600 };
    ASSERT_GE(avio_open(&format->pb, file.c_str(), AVIO_FLAG_WRITE), 0);
    // Header and trailer with no packets between them give a valid file whose track has no
    // samples.
    ASSERT_GE(avformat_write_header(format, nullptr), 0);
    av_write_trailer(format);
    // The context does not close the file it writes to when it is freed, so the file is closed
    // first, which also flushes it before it is opened as an asset.
    avio_closep(&format->pb);
    avformat_free_context(format);

    auto asset = Asset::open(file);
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    // Opening such a file succeeds and reports no duration; it is the export that must fail, with
    // an error and without an empty output.
    EXPECT_EQ(asset.value()->duration(), Time::zero());
    Ref<ExportSession> session = ExportSession::create(asset.value(), ExportSession::Preset::MediumQuality);
    session->setOutputUrl(output());
    exportAndWait(*session);
    EXPECT_EQ(session->status(), ExportSession::Status::Failed);
    ASSERT_TRUE(session->error());
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ExportSessionTest, CancelBeforeTheWorkStartsStillCompletes)
{
    ClipSpec spec;
    Ref<ExportSession> session = ExportSession::create(clip(spec), ExportSession::Preset::MediumQuality);
    session->setOutputUrl(output());
    // The session must remember a cancel that comes before there is any work. The export started
    // afterwards ends as cancelled, and its completion still arrives once and off the main thread,
    // as the helper checks.
    session->cancelExport();
    exportAndWait(*session);
    EXPECT_EQ(session->status(), ExportSession::Status::Cancelled);
    EXPECT_EQ(session->error()->code, base::ErrorCode::Cancelled);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(ExportSessionTest, CancelDuringTheExportRemovesWhatWasWritten)
{
    ClipSpec spec;
    spec.frameCount = 30;
    Ref<Composition> composition = Composition::fromAsset(clip(spec));
    VideoComposition videoComposition;
    videoComposition.renderSize = { 64, 48 };
    videoComposition.frameDuration = Time(1, 30);
    // The hook cancels the session from inside the export, at its fifth frame.
    Ref<ExportSession> session = ExportSession::create(composition, ExportSession::Preset::MediumQuality);
    // Atomic because the hook counts during the export while the test reads the total at the end.
    std::atomic<int> frames { 0 };
    videoComposition.compositingHook = [&](gfx::GraphicsContext&, const gfx::Image&, Time) {
        if (++frames == 5)
            session->cancelExport();
    };
    session->setVideoComposition(videoComposition);
    session->setOutputUrl(output());
    exportAndWait(*session);
    EXPECT_EQ(session->status(), ExportSession::Status::Cancelled);
    // The full clip would call the hook 30 times, so a lower count shows that the cancel stopped
    // the rendering and did not merely change the final status.
    EXPECT_LT(frames.load(), 30);
    EXPECT_TRUE(leftovers().empty());
}

// The sound a decoder of its own (ffmpeg) reads from the file, as mono samples; empty when it cannot.
std::vector<float> decodedSound(const std::filesystem::path& file)
{
    // Takes the first audio stream, mixes it to one channel and writes raw 32-bit floats to the
    // pipe. No rate is given, so the samples keep the file's own rate.
    std::string command = "ffmpeg -v error -i '" + file.string() + "' -map 0:a:0 -ac 1 -f f32le - 2>/dev/null";
    std::vector<float> samples;
    // Closes the pipe on every return, and does nothing if it could not be opened. The program's
    // exit status is not looked at; a failed run shows up as too few samples, which callers check
    // for.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return samples;
    float block[4096];
    // Counts whole floats, so a short read adds just what arrived, and a count of zero ends the
    // loop.
    while (size_t count = std::fread(block, sizeof(float), 4096, pipe.get()))
        samples.insert(samples.end(), block, block + count);
    return samples;
}

// A steady 440 Hz tone exported whole and cut, as the trim screen and the canvas export make them: its sound
// starts and ends as cleanly as the tone itself, with no sample beyond the tone's loudness and no step beyond
// its steepest (a click where the encoder starts or stops, or at a cut).
TEST_F(ExportSessionTest, ExportedSoundStartsAndEndsAsCleanlyAsItsSource)
{
    // A source of another encoder's making, as a phone's clip is.
    auto source = home.path() / "source-tone.mp4";
    std::string command = "ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=44100 -f lavfi -i "
                          "color=c=blue:s=64x48:r=30 -t 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "
                          "-shortest '"
        + source.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<float> original = decodedSound(source);
    ASSERT_GT(original.size(), 40000u);
    float amplitude = 0;
    // Measures only the middle half of the tone, so that anything the first encoder did at the
    // start or end cannot raise the limits the exports are held to.
    for (size_t i = original.size() / 4; i < original.size() * 3 / 4; ++i)
        amplitude = std::max(amplitude, std::abs(original[i]));
    // The steepest step of a sine of this amplitude between two samples.
    float steepest = amplitude * static_cast<float>(2 * std::numbers::pi * 440 / 44100);

    // Counted in periods of the tone, the cut at 0.1506 s falls at 66.26, almost on a peak. The
    // ends at 0.8265 s and 0.7730 s fall at 363.66 and 340.12, also well away from zero, so an
    // abrupt cut there would show up as a large step.
    struct Case {
        const char* name;
        std::optional<TimeRange> range;
    };
    // The cuts fall between zero crossings of the tone, where it is loud.
    const Case cases[] = {
        { "whole", std::nullopt },
        { "trimmed at both ends", TimeRange::fromStartToEnd(Time(1506, 10000), Time(8265, 10000)) },
        { "trimmed end", TimeRange::fromStartToEnd(Time::zero(), Time(7730, 10000)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(output());
        Ref<ExportSession> session
            = ExportSession::create(Asset::open(source).value(), ExportSession::Preset::HighestQuality);
        session->setOutputUrl(output());
        if (c.range)
            session->setTimeRange(*c.range);
        exportAndWait(*session);
        ASSERT_EQ(session->status(), ExportSession::Status::Completed) << session->error()->toString();
        std::vector<float> sound = decodedSound(output());
        // The shortest case, from 0.1506 to 0.8265 s, is nearly 30000 samples, so this catches an
        // export that lost much of its sound or could not be decoded.
        ASSERT_GT(sound.size(), 20000u);
        // Steps are counted from sample 1, because each one is measured against the sample before
        // it.
        size_t loudest = 0, steepestStep = 1;
        auto stepAt = [&](size_t i) { return std::abs(sound[i] - sound[i - 1]); };
        for (size_t i = 1; i < sound.size(); ++i) {
            if (std::abs(sound[i]) > std::abs(sound[loudest]))
                loudest = i;
            if (stepAt(i) > stepAt(steepestStep))
                steepestStep = i;
        }
        // Turns a sample index into a time for the failure message, at 44100 samples a second:
        // 22050 becomes 500 ms.
        auto at = [](size_t i) { return " at " + std::to_string(i * 1000 / 44100) + " ms"; };
        EXPECT_LE(std::abs(sound[loudest]), 1.1f * amplitude) << "a peak" << at(loudest);
        // The steepest step of the tone is about 0.063 of its amplitude, so the limit is about
        // 0.094. A jump from a peak straight to silence would be the whole amplitude, some ten
        // times more than allowed.
        EXPECT_LE(stepAt(steepestStep), 1.5f * steepest) << "a step" << at(steepestStep);
    }
}

} // namespace
