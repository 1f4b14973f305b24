/*
 * Runs real movies through the writers in a temporary folder and judges the result by opening the
 * files again. Pictures enter through LMGpuVideoWriter, which here makes its asset writer with the
 * default factory, and readBack decodes what was written. Finishing reports through a callback, so
 * tests wait on a promise before they open the file. Other tests cover refused paths, the removal
 * of a cancelled movie, and a whole pass from an LMGpuVideoSource into the writer with sound.
 */
#include "gpu/MovieAssetWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuVideoSource.h"
#include "gpu/LMGpuVideoWriter.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/AudioBuffer.h"
#include "platform/av/AudioSettings.h"
#include "platform/av/VideoSettings.h"
#include "platform/base/Log.h"
#include "tests/gpu/support/GpuTestSupport.h"
#include "tests/support/TempHome.h"

using gpu::testing::makeTexture;

namespace {

// The size and pixel come from the first frame; with no frames they keep their defaults and
// firstPixel is empty.
struct ReadBack {
    int frames { 0 };
    gfx::IntSize size;
    std::vector<std::uint8_t> firstPixel;
};

// Uses EXPECT followed by a return, because the fatal ASSERT macros cannot be used in a function
// that returns a value. A file that does not open yields zero frames, so the caller's count fails
// too.
ReadBack readBack(const std::filesystem::path& path)
{
    ReadBack result;
    auto asset = av::Asset::open(path);
    EXPECT_TRUE(asset.hasValue());
    if (!asset.hasValue())
        return result;
    auto reader = av::AssetReader::create(asset.value());
    EXPECT_TRUE(reader.hasValue());
    if (!reader.hasValue())
        return result;
    EXPECT_TRUE(reader.value()->addVideoOutput(av::VideoPixelFormat::BGRA).hasValue());
    EXPECT_TRUE(reader.value()->startReading().hasValue());
    while (auto frame = reader.value()->copyNextVideoFrame()) {
        // The post-increment yields the old count, so the block runs only for the first frame
        // while each frame is counted.
        if (!result.frames++) {
            result.size = frame->size();
            result.firstPixel.assign(frame->bytes(), frame->bytes() + 4);
        }
    }
    return result;
}

} // namespace

TEST(MovieAssetWriterTest, VideoWriterWritesAnH264MovieThatReadsBack)
{
    testing_support::TempHome home;
    auto path = home.path() / "clip.mp4";
    auto created = LMGpuVideoWriter::create(path, { 16, 8 }, "mp4", {});
    ASSERT_TRUE(created.hasValue());
    auto writer = created.value();
    // No sound is delivered here, so the movie is made without an audio input.
    writer->setHasAudioTrack(false);
    auto sender = LMGpuStaticImageSource::create(makeTexture(1, 1));
    std::vector<bool> appended;
    writer->start(nullptr, [&](const LMGpuVideoWriterProgressType& p) { appended.push_back(p.appended); });
    for (int i = 0; i < 3; ++i) {
        // The times are 100, 120 and 140 in units of 1/600 second, that is 1/30 second apart. The
        // first is not zero, so the session has to start at the frame's own time.
        writer->newTextureAvailable(
            LMGpuDefaultTexture(makeTexture(16, 8, { 200, 40, 40, 255 }), gpu::MediaTime::make(100 + 20 * i, 600)),
            *sender);
    }
    // Checked before finish, as the handler has run by the time each delivery returns.
    EXPECT_EQ(appended, (std::vector<bool> { true, true, true }));

    std::promise<void> finished;
    writer->finish([&] { finished.set_value(); });
    // Blocks until the movie is complete; reading earlier could meet an unfinished file.
    finished.get_future().wait();

    auto movie = readBack(path);
    EXPECT_EQ(movie.frames, 3);
    EXPECT_EQ(movie.size, (gfx::IntSize { 16, 8 }));
    // BGRA of the red fill, within the encoder's loss.
    ASSERT_EQ(movie.firstPixel.size(), 4u);
    // Byte 2 is red and byte 0 blue, so a swap of the two would miss by far more than the 16
    // allowed.
    EXPECT_NEAR(movie.firstPixel[2], 200, 16);
    EXPECT_NEAR(movie.firstPixel[0], 40, 16);
}

TEST(MovieAssetWriterTest, RefusesWhatItCannotWrite)
{
    testing_support::TempHome home;
    std::vector<std::string> log;
    // The log vector is declared first because this callback writes into it for as long as the
    // capture lives.
    base::ScopedLogCapture capture { [&](std::string_view line) { log.emplace_back(line); } };
    auto existing = home.path() / "taken.mp4";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // create looks at the path.
    std::ofstream(existing) << "keep";

    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string fileType;
    };
    const Case cases[] = {
        { "another container", home.path() / "clip.mov", "mov" },
        { "a file already there", existing, "mp4" },
        { "a missing folder", home.path() / "none" / "clip.mp4", "mp4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusal is a null result here, not an error value as in LMGpuVideoWriter::create.
        EXPECT_EQ(gpu::MovieAssetWriter::create(c.path, c.fileType), nullptr);
    }
    std::string kept;
    std::ifstream(existing) >> kept;
    // The old content survives, so create did not truncate the file before refusing it.
    EXPECT_EQ(kept, "keep");
}

TEST(MovieAssetWriterTest, CancelledWritingLeavesNoFile)
{
    testing_support::TempHome home;
    auto path = home.path() / "clip.mp4";
    auto writer = LMGpuVideoWriter::create(path, { 16, 8 }, "mp4", {}).value();
    writer->setHasAudioTrack(false);
    auto sender = LMGpuStaticImageSource::create(makeTexture(1, 1));
    writer->start(nullptr, nullptr);
    // A frame is delivered first, so the cancel meets a writing that has a session and a picture.
    writer->newTextureAvailable(LMGpuDefaultTexture(makeTexture(16, 8), gpu::MediaTime::make(0, 600)), *sender);
    writer->cancel();
    // Checked right after the call: the file is gone when cancel returns.
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A movie with sound read by the video source and recorded by the writer keeps its pictures and its sound.
TEST(MovieAssetWriterTest, VideoSourceIntoTheWriterKeepsPicturesAndSound)
{
    testing_support::TempHome home;
    auto clip = home.path() / "with-sound.mp4";
    {
        auto writer = av::AssetWriter::create(clip).value();
        av::VideoSettings settings;
        settings.width = 16;
        settings.height = 8;
        auto video = writer->addVideoInput(settings).value();
        auto audio = writer->addAudioInput(av::AudioSettings { 44100, 1, 96000 }).value();
        ASSERT_TRUE(writer->startWriting().hasValue());
        writer->startSession(av::Time::zero());
        // 16 x 8 pixels of four bytes; the 64 passed with them is the length of one row, 16 x 4.
        std::vector<std::uint8_t> pixels(16 * 8 * 4, 200);
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(
                video->appendPixels(pixels.data(), 64, { 16, 8 }, av::VideoPixelFormat::BGRA, av::Time(20 * i, 600))
                    .hasValue());
        // 44100 / 3 is 14700 samples, a third of a second. The ten frames run from 0 to 180 and
        // the session ends at 200 of 600, the same length.
        av::AudioBuffer tone { av::Time::zero(), 44100, 1, std::vector<float>(44100 / 3, 0.25f) };
        ASSERT_TRUE(audio->appendAudio(tone).hasValue());
        writer->endSession(av::Time(200, 600));
        ASSERT_TRUE(writer->finishWriting().hasValue());
    }

    auto recorded = home.path() / "recorded.mp4";
    auto writer = LMGpuVideoWriter::create(recorded, { 16, 8 }, "mp4", {}).value();
    auto source = LMGpuVideoSource::create(clip);
    // The writer is attached twice, once for pictures and once for sound; the second call is what
    // routes the audio to it.
    source->addConsumer(writer);
    source->setAudioConsumer(writer);
    int audioAppended = 0;
    int audioRefused = 0;
    // Started before the source, because what arrives at an idle writer is not written. The
    // counters are plain ints, read only after both waits below.
    writer->start(nullptr, [&](const LMGpuVideoWriterProgressType& p) {
        if (p.kind == LMGpuVideoWriterProgressType::Kind::audio)
            ++(p.appended ? audioAppended : audioRefused);
    });
    std::promise<bool> done;
    source->start(nullptr, [&](bool finished) { done.set_value(finished); });
    // Waits for the source to reach its end before finish is called, so that late frames and sound
    // are not cut off.
    ASSERT_TRUE(done.get_future().get());
    std::promise<void> finished;
    writer->finish([&] { finished.set_value(); });
    finished.get_future().wait();

    // How the sound is divided into buffers is left open, so only some appends and no refusals are
    // required.
    EXPECT_GT(audioAppended, 0);
    EXPECT_EQ(audioRefused, 0);
    EXPECT_EQ(readBack(recorded).frames, 10);
    auto asset = av::Asset::open(recorded);
    ASSERT_TRUE(asset.hasValue());
    auto sound = asset.value()->firstTrack(av::MediaType::Audio);
    ASSERT_TRUE(sound) << "the recording has no sound";
    // The tone lasts about 0.33 seconds; the lower bound leaves room for the codec and container
    // to shift the ends.
    EXPECT_GT(asset.value()->duration().seconds(), 0.25);
}
