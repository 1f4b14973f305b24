#include "platform/av/Asset.h"

#include <gtest/gtest.h>

#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace av;
using av::testing::ClipSpec;
using av::testing::writeClip;

class AssetTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    std::filesystem::path path(const std::string& name) const { return home.path() / name; }
};

TEST_F(AssetTest, DescribesTheTracksOfAWrittenClip)
{
    ClipSpec spec;
    spec.frameCount = 12;
    spec.framesPerSecond = 24;
    spec.audioSeconds = 0.5;
    ASSERT_TRUE(writeClip(path("clip.mp4"), spec).hasValue());

    auto asset = Asset::open(path("clip.mp4"));
    ASSERT_TRUE(asset.hasValue()) << asset.error().toString();
    EXPECT_EQ(asset.value()->duration(), Time(1, 2)) << asset.value()->duration().toString();
    std::optional<AssetTrack> video = asset.value()->firstTrack(MediaType::Video);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->naturalSize, gfx::Size(64, 48));
    EXPECT_EQ(video->minFrameDuration, Time(1, 24)) << video->minFrameDuration.toString();
    EXPECT_FLOAT_EQ(video->nominalFrameRate, 24);
    EXPECT_TRUE(video->preferredTransform.isIdentity());
    EXPECT_EQ(video->timeRange.start, Time::zero());
    std::optional<AssetTrack> audio = asset.value()->firstTrack(MediaType::Audio);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->sampleRate, 44100);
    EXPECT_EQ(audio->channelCount, 1);
    EXPECT_EQ(asset.value()->tracksWithMediaType(MediaType::Audio).size(), 1u);
    EXPECT_EQ(asset.value()->trackWithId(video->trackId)->mediaType, MediaType::Video);
}

TEST_F(AssetTest, PreferredTransformSurvivesTheRoundTrip)
{
    // The display matrices phones write for each way of holding the camera, and a mirrored one.
    struct Case {
        const char* name;
        gfx::AffineTransform transform;
    };
    const Case cases[] = {
        { "identity", {} },
        { "portrait (right)", { 0, 1, -1, 0, 48, 0 } },
        { "upside-down portrait (left)", { 0, -1, 1, 0, 0, 64 } },
        { "landscape upside down", { -1, 0, 0, -1, 64, 48 } },
        { "portrait mirrored", { 0, 1, 1, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = path(std::string(c.name) + ".mp4");
        ClipSpec spec;
        spec.frameCount = 2;
        spec.transform = c.transform;
        ASSERT_TRUE(writeClip(file, spec).hasValue());
        auto asset = Asset::open(file);
        ASSERT_TRUE(asset.hasValue());
        EXPECT_EQ(asset.value()->firstTrack(MediaType::Video)->preferredTransform, c.transform)
            << asset.value()->firstTrack(MediaType::Video)->preferredTransform.toString();
        EXPECT_EQ(asset.value()->firstTrack(MediaType::Video)->naturalSize, gfx::Size(64, 48));
    }
}

TEST_F(AssetTest, FilesThatAreNoMoviesFailToOpen)
{
    ClipSpec spec;
    ASSERT_TRUE(writeClip(path("good.mp4"), spec).hasValue());
    std::string good = av::testing::readBytes(path("good.mp4"));

    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string garbled = good;
    for (size_t i = 0; i < std::min<size_t>(garbled.size(), 64); ++i)
        garbled[i] = static_cast<char>(0xA5 ^ i);
    const Case cases[] = {
        { "empty file", "" },
        { "text", "this is not a movie at all, just some words" },
        { "header destroyed", garbled },
        // Without fast start the index is at the end, so a cut file has none.
        { "cut in half", good.substr(0, good.size() / 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = path("bad.mp4");
        av::testing::writeBytes(file, c.bytes);
        auto asset = Asset::open(file);
        ASSERT_FALSE(asset.hasValue());
        EXPECT_FALSE(asset.error().message.empty());
    }
    auto missing = Asset::open(path("missing.mp4"));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, base::ErrorCode::NotFound);
}

} // namespace
