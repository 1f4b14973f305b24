#include "gpu/MovieAssetWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuVideoWriter.h"
#include "platform/av/Asset.h"
#include "platform/av/AssetReader.h"
#include "platform/base/Log.h"
#include "tests/gpu/support/GpuTestSupport.h"
#include "tests/support/TempHome.h"

using gpu::testing::makeTexture;

namespace {

struct ReadBack {
    int frames { 0 };
    gfx::IntSize size;
    std::vector<std::uint8_t> firstPixel;
};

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
    writer->setHasAudioTrack(false);
    auto sender = LMGpuStaticImageSource::create(makeTexture(1, 1));
    std::vector<bool> appended;
    writer->start(nullptr, [&](const LMGpuVideoWriterProgressType& p) { appended.push_back(p.appended); });
    for (int i = 0; i < 3; ++i) {
        writer->newTextureAvailable(
            LMGpuDefaultTexture(makeTexture(16, 8, { 200, 40, 40, 255 }), gpu::MediaTime::make(100 + 20 * i, 600)),
            *sender);
    }
    EXPECT_EQ(appended, (std::vector<bool> { true, true, true }));

    std::promise<void> finished;
    writer->finish([&] { finished.set_value(); });
    finished.get_future().wait();

    auto movie = readBack(path);
    EXPECT_EQ(movie.frames, 3);
    EXPECT_EQ(movie.size, (gfx::IntSize { 16, 8 }));
    // BGRA of the red fill, within the encoder's loss.
    ASSERT_EQ(movie.firstPixel.size(), 4u);
    EXPECT_NEAR(movie.firstPixel[2], 200, 16);
    EXPECT_NEAR(movie.firstPixel[0], 40, 16);
}

TEST(MovieAssetWriterTest, RefusesWhatItCannotWrite)
{
    testing_support::TempHome home;
    std::vector<std::string> log;
    base::ScopedLogCapture capture { [&](std::string_view line) { log.emplace_back(line); } };
    auto existing = home.path() / "taken.mp4";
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
        EXPECT_EQ(gpu::MovieAssetWriter::create(c.path, c.fileType), nullptr);
    }
    std::string kept;
    std::ifstream(existing) >> kept;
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
    writer->newTextureAvailable(LMGpuDefaultTexture(makeTexture(16, 8), gpu::MediaTime::make(0, 600)), *sender);
    writer->cancel();
    EXPECT_FALSE(std::filesystem::exists(path));
}
