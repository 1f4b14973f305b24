/*
 * Checks what Asset reports about a movie file and which files it refuses to open. Clips with
 * known properties are written, opened and compared with their description: duration, tracks,
 * sizes, rates and the transform that turns the picture upright. Other tests write damaged files,
 * or text and raw video under movie names, and expect an error. For files that point at another
 * movie, OpenWatch also tells whether that movie was touched, which the error alone would not
 * show.
 */
#include "platform/av/Asset.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using namespace av;
using av::testing::ClipSpec;
using av::testing::writeClip;

// Notes every opening of one file while the watch lives, by this process or any other.
class OpenWatch {
public:
    // Only openings after the watch is added are noted, so it has to be set up after the test has
    // written its files and before the asset is opened. Non-blocking, so that asking when nothing
    // happened returns at once.
    explicit OpenWatch(const std::filesystem::path& file)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, file.c_str(), IN_OPEN);
    }
    // Closing the descriptor also removes the watch placed on it.
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Has to be checked before trusting a negative answer from wasOpened(): with no working watch
    // the read brings nothing, which looks the same as a file left alone.
    bool isWatching() const { return m_fd >= 0 && m_watch >= 0; }
    bool wasOpened() const
    {
        // The kernel writes inotify_event records into the buffer, so it needs their alignment.
        alignas(inotify_event) char buffer[4096];
        // Reading takes the waiting events away, so a second call reports only openings since the
        // first. With none waiting, read() returns -1.
        return read(m_fd, buffer, sizeof buffer) > 0;
    }

private:
    int m_fd;
    int m_watch { -1 };
};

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
    // Twelve frames at 24 a second last half a second, the same as the sound, so both tracks agree
    // on the duration.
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
    // The six numbers are a, b, c, d, tx and ty, with x' = a * x + c * y + tx and y' = b * x + d *
    // y + ty. For "portrait (right)" that is x' = 48 - y and y' = x, which turns 64 x 48 into 48 x
    // 64 with its corner at the origin. The mirrored one only swaps x and y, so it needs no
    // translation.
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
        // The natural size is that of the stored picture, before the transform, so it stays 64 x
        // 48 for the quarter turns too.
        EXPECT_EQ(asset.value()->firstTrack(MediaType::Video)->naturalSize, gfx::Size(64, 48));
    }
}

// Some writers store the turn without the translation that brings the turned picture back to the origin; applied
// as it is, such a matrix puts the whole picture off the frame. Read, it carries the translation a camera writes.
TEST_F(AssetTest, ATurnWrittenWithoutItsTranslationGetsIt)
{
    struct Case {
        const char* name;
        gfx::AffineTransform written;
        gfx::AffineTransform read;
    };
    // Without its translation the first matrix gives x' = -y, which runs from -48 to 0; adding 48
    // brings it to 0 to 48. In the last case nothing is turned, so the picture already sits at the
    // origin and the translation is dropped.
    const Case cases[] = {
        { "portrait (right)", { 0, 1, -1, 0, 0, 0 }, { 0, 1, -1, 0, 48, 0 } },
        { "upside-down portrait (left)", { 0, -1, 1, 0, 0, 0 }, { 0, -1, 1, 0, 0, 64 } },
        { "landscape upside down", { -1, 0, 0, -1, 0, 0 }, { -1, 0, 0, -1, 64, 48 } },
        { "a stray translation", { 1, 0, 0, 1, 10, 20 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = path(std::string(c.name) + ".mp4");
        ClipSpec spec;
        spec.frameCount = 2;
        spec.transform = c.written;
        ASSERT_TRUE(writeClip(file, spec).hasValue());
        auto asset = Asset::open(file);
        ASSERT_TRUE(asset.hasValue());
        EXPECT_EQ(asset.value()->firstTrack(MediaType::Video)->preferredTransform, c.read)
            << asset.value()->firstTrack(MediaType::Video)->preferredTransform.toString();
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
    // Overwrites only the first 64 bytes and keeps the length, so the rest of the file is still a
    // real movie. The minimum keeps the loop inside a shorter file.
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
        // Each case overwrites the same file, so nothing but its contents differs from one case to
        // the next.
        std::filesystem::path file = path("bad.mp4");
        av::testing::writeBytes(file, c.bytes);
        auto asset = Asset::open(file);
        ASSERT_FALSE(asset.hasValue());
        // The cases break in different ways, so only the presence of a message is required. A
        // missing file, below, has to give NotFound.
        EXPECT_FALSE(asset.error().message.empty());
    }
    auto missing = Asset::open(path("missing.mp4"));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, base::ErrorCode::NotFound);
}

TEST_F(AssetTest, OpensOnlyTheNamedFileInAContainerTheAppUses)
{
    // A movie outside the project that hostile files point at, and one beside them; neither may be opened.
    std::filesystem::create_directories(path("outside"));
    std::filesystem::create_directories(path("data"));
    std::filesystem::path canary = path("outside") / "canary.mp4";
    ClipSpec spec;
    // Differs from the default 64 x 48, so the size in a failure message helps to tell which
    // picture was shown.
    spec.size = { 40, 24 };
    spec.frameCount = 3;
    ASSERT_TRUE(writeClip(canary, spec).hasValue());
    std::filesystem::path sibling = path("data") / "sibling.mp4";
    std::filesystem::copy_file(canary, sibling);
    // A complete playlist of one segment, closed by its end marker, so a reader that accepted it
    // would go straight to `entry`.
    auto playlist = [](const std::string& entry) {
        return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + entry + "\n#EXT-X-ENDLIST\n";
    };

    struct Case {
        const char* name;
        const char* fileName;
        std::string bytes;
        // The movie to watch while the file is opened. The raw stream names no other file, so for
        // it the sibling merely has to stay unopened.
        std::filesystem::path target;
    };
    // One 40 x 24 picture with its two colour planes at a quarter size each: 960 bytes and half as
    // many again, 1440 in all.
    std::string frame(40 * 24 * 3 / 2, '\x80');
    const Case cases[] = {
        { "playlist named like a movie", "video.mp4", playlist(canary.string()), canary },
        { "playlist naming a file URL", "video.mov", playlist("file://" + canary.string()), canary },
        { "concatenation list", "list.mp4", "ffconcat version 1.0\nfile sibling.mp4\n", sibling },
        { "raw video stream", "raw.mp4", "YUV4MPEG2 W40 H24 F30:1 Ip C420jpeg\nFRAME\n" + frame, sibling },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the same folder as sibling.mp4, so the relative name in the concatenation list would
        // resolve.
        std::filesystem::path file = path("data") / c.fileName;
        av::testing::writeBytes(file, c.bytes);
        OpenWatch watch(c.target);
        ASSERT_TRUE(watch.isWatching());
        auto asset = Asset::open(file);
        if (asset.hasValue()) {
            std::optional<AssetTrack> video = asset.value()->firstTrack(MediaType::Video);
            ADD_FAILURE() << "opened, showing " << (video ? video->naturalSize.toString() : "no video");
        } else {
            // The file exists, so the error must concern its contents and not be NotFound.
            EXPECT_EQ(asset.error().code, base::ErrorCode::Decode);
        }
        // Checked after a refusal as well, since the target could have been opened before the
        // error came back.
        EXPECT_FALSE(watch.wasOpened());
    }
}

} // namespace
