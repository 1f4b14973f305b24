/*
 * Checks how the trimmer's strip of thumbnails fills after an asset is set. One test decodes a
 * real clip and compares each tile with the frame expected at its place. The other swaps in its
 * own thumbnail maker, holds one tile back, and checks what the strip shows before and after that
 * tile is released. Tiles reach the views through the main loop, so both tests run it until the
 * tile they wait for is shown.
 */
#include "platform/kit/VideoTrimmerView.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using kit::VideoTrimmerView;

class VideoTrimmerViewTest : public ::testing::Test, protected testing_support::HomeAndLoop {
protected:
    Ref<av::Asset> writeClip(int frameCount, gfx::IntSize size = { 64, 48 })
    {
        av::testing::ClipSpec spec;
        spec.frameCount = frameCount;
        spec.size = size;
        auto file = home.path() / "clip.mp4";
        EXPECT_TRUE(av::testing::writeClip(file, spec).hasValue());
        auto asset = av::Asset::open(file);
        EXPECT_TRUE(asset.hasValue());
        // Null when the clip could not be opened; the tests assert on it before handing it to a
        // trimmer.
        return asset.hasValue() ? asset.value() : nullptr;
    }

    Ref<VideoTrimmerView> makeTrimmer()
    {
        auto trimmer = VideoTrimmerView::create({ 0, 0, 358, 56 });
        // Far above the length of the clips used here, about a second at most, so the limit does
        // not cut into them.
        trimmer->setMaxDuration(1000);
        return trimmer;
    }
};

TEST_F(VideoTrimmerViewTest, TheStripShowsTheClipsFramesInOrder)
{
    // 32 frames at 30 per second: tile i starts at frame 4 i.
    auto asset = writeClip(32, { 320, 240 });
    ASSERT_TRUE(asset);
    auto trimmer = makeTrimmer();
    trimmer->setAsset(asset);
    ASSERT_EQ(trimmer->thumbnailViewsForTesting().size(), size_t(VideoTrimmerView::kThumbnailCount));
    // An empty tile gives -1, which matches no frame number, so waiting on it simply goes on.
    auto shownFrame = [&](int index) {
        auto& image = trimmer->thumbnailViewsForTesting()[size_t(index)]->image();
        return image ? av::testing::frameIndexOf(*image) : -1;
    };
    // The last tile is made last; until then it shows an earlier one.
    constexpr int kLast = VideoTrimmerView::kThumbnailCount - 1;
    // The outcome is not checked here: after a timeout the loop below names the tiles that are
    // wrong.
    loop.runUntil([&] { return shownFrame(kLast) == 4 * kLast; }, 60);
    for (int index = 0; index < VideoTrimmerView::kThumbnailCount; ++index) {
        auto& image = trimmer->thumbnailViewsForTesting()[size_t(index)]->image();
        ASSERT_TRUE(image) << "tile " << index;
        // Made at the strip's size, not the clip's.
        EXPECT_LE(image->pixelWidth(), 160);
        EXPECT_LE(image->pixelHeight(), 160);
        EXPECT_EQ(shownFrame(index), 4 * index) << "tile " << index;
    }
}

TEST_F(VideoTrimmerViewTest, TilesShowAsTheyAreMadeNotWhenTheLastIsDone)
{
    auto asset = writeClip(16);
    ASSERT_TRUE(asset);
    // A tile that takes long to decode (a large or long clip) holds back only the tiles after it.
    constexpr int kSlowTile = 3;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<Ref<gfx::Image>> made;
    for (int index = 0; index < VideoTrimmerView::kThumbnailCount; ++index)
        made.push_back(av::testing::makeFrame({ 16, 12 }, index));
    auto trimmer = makeTrimmer();
    double length = asset->duration().seconds();
    // The maker may block, so it must run off the thread that runs the loop, or the release
    // further down would never be reached.
    trimmer->setThumbnailMakerForTesting([&](av::ImageGenerator&, av::Time time) {
        // Turns the requested time back into a tile index. A time at 3/n of the length gives 3,
        // and rounding absorbs the small error of a time that is not exactly representable.
        int index = int(std::lround(time.seconds() / length * VideoTrimmerView::kThumbnailCount));
        if (index == kSlowTile) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        }
        return made[size_t(index)];
    });
    // The flag changes under the same mutex the maker waits with, so the wake-up cannot slip in
    // between its check and its wait.
    auto releaseSlowTile = [&] {
        std::lock_guard lock(mutex);
        release = true;
        released.notify_all();
    };
    trimmer->setAsset(asset);
    auto& tiles = trimmer->thumbnailViewsForTesting();
    // Kept as a value and expected rather than asserted: leaving the test here would skip the
    // release, and the maker would go on waiting on locals of this function.
    bool earlyTilesShown = loop.runUntil([&] { return tiles[kSlowTile - 1]->image() == made[kSlowTile - 1]; }, 60);
    EXPECT_TRUE(earlyTilesShown);
    if (earlyTilesShown) {
        for (int index = 0; index < kSlowTile; ++index)
            EXPECT_EQ(tiles[size_t(index)]->image(), made[size_t(index)]) << "tile " << index;
        // The rest are not left empty meanwhile.
        for (size_t index = kSlowTile; index < tiles.size(); ++index)
            EXPECT_EQ(tiles[index]->image(), made[kSlowTile - 1]) << "tile " << index;
    }
    releaseSlowTile();
    // Tiles are made in order, so once the last shows its own picture the ones before it must too.
    ASSERT_TRUE(loop.runUntil([&] { return tiles.back()->image() == made.back(); }, 60));
    for (size_t index = 0; index < tiles.size(); ++index)
        EXPECT_EQ(tiles[index]->image(), made[index]) << "tile " << index;
}

} // namespace
