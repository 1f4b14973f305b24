/*
 * Sends pictures from indexed lists and checks which textures reach the consumer and which stay
 * cached. Attaching a fixture routes the source's preloads to a serial test queue and adds a
 * recording consumer. A test then calls transmitTexture, waits for the queue, and looks at
 * deliveries and cache together. The wait matters because the next index is loaded in the
 * background after a send.
 */
#include "gpu/LMGpuMultipleImageSource.h"

#include <gtest/gtest.h>

#include "gpu/LMGpuDevice.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/metal/Device.h"
#include "platform/metal/Texture.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;
using gpu::testing::RecordingConsumer;

namespace {

// The pixels are transparent, so the tests tell pictures apart by their width or height.
Ref<gfx::Image> solidImage(int width, int height)
{
    return gfx::Image::createTransparent({ width, height }).value();
}

struct Fixture {
    // Serial, so work put on it runs in order and waitForPreloads can rely on that.
    Ref<base::DispatchQueue> preloads = base::DispatchQueue::makeSerial("test preloads");
    Ref<RecordingConsumer> consumer = std::make_shared<RecordingConsumer>();

    void attach(LMGpuMultipleImageSource& source)
    {
        // Has to come before the first transmitTexture, or preloads would run on a queue that
        // waitForPreloads does not watch.
        source.setPreloadQueueForTesting(*preloads);
        source.addConsumer(consumer);
    }
    void waitForPreloads()
    {
        // The empty block runs after the preloads queued before it, so they have finished when
        // sync returns.
        preloads->sync([] {});
    }
};

} // namespace

TEST(LMGpuMultipleImageSourceTest, SendsTheChosenPictureAndPreloadsTheNextIndex)
{
    Fixture fixture;
    auto source = LMGpuMultipleImageSource::create({ solidImage(1, 1), solidImage(2, 1), solidImage(3, 1) });
    fixture.attach(*source);
    EXPECT_EQ(source->sourceCount(), 3u);

    source->transmitTexture(2, gpu::MediaTime::make(1, 30));
    fixture.waitForPreloads();
    // One delivery: the preloaded picture is cached but not sent.
    ASSERT_EQ(fixture.consumer->deliveries.size(), 1u);
    EXPECT_EQ(fixture.consumer->last().metalTexture()->width(), 3u);
    EXPECT_EQ(fixture.consumer->last().sampleTime(), gpu::MediaTime::make(1, 30));
    EXPECT_EQ(fixture.consumer->deliveries[0].sender, source.get());
    EXPECT_TRUE(source->hasCachedTextureForTesting(2));
    // After the last index the first one is loaded.
    EXPECT_TRUE(source->hasCachedTextureForTesting(0));
    // Index 1 was neither sent nor next in line, so it stays unloaded.
    EXPECT_FALSE(source->hasCachedTextureForTesting(1));

    // The same texture object must come back on the second send, which shows that it was taken
    // from the cache. That send has no time, so none is reported.
    auto cached = fixture.consumer->last().metalTexture();
    source->transmitTexture(2);
    EXPECT_EQ(fixture.consumer->last().metalTexture(), cached);
    EXPECT_FALSE(fixture.consumer->last().sampleTime());
    fixture.waitForPreloads();
}

TEST(LMGpuMultipleImageSourceTest, CacheIsEmptiedByClearCacheAndMemoryWarnings)
{
    Fixture fixture;
    auto source = LMGpuMultipleImageSource::create({ solidImage(1, 1), solidImage(2, 2) });
    fixture.attach(*source);
    // The cache is full when this returns, so no wait for the queue is needed.
    source->preloadAllTextures();
    EXPECT_TRUE(source->hasCachedTextureForTesting(0));
    EXPECT_TRUE(source->hasCachedTextureForTesting(1));

    base::NotificationCenter::defaultCenter().post(LMGpuMultipleImageSource::kMemoryWarningNotification);
    EXPECT_FALSE(source->hasCachedTextureForTesting(0));
    EXPECT_FALSE(source->hasCachedTextureForTesting(1));

    // Works after the cache was emptied because the source still has the picture and makes the
    // texture again.
    source->transmitTexture(1);
    fixture.waitForPreloads();
    EXPECT_EQ(fixture.consumer->last().metalTexture()->width(), 2u);
    source->clearCache();
    EXPECT_FALSE(source->hasCachedTextureForTesting(1));
}

TEST(LMGpuMultipleImageSourceTest, ReadyTexturesAreNeitherCachedNorPreloaded)
{
    Fixture fixture;
    auto first = makeTexture(4, 4);
    auto second = makeTexture(5, 5);
    auto source = LMGpuMultipleImageSource::create(std::vector<Ref<metal::Texture>> { first, second });
    fixture.attach(*source);
    source->preloadAllTextures();
    source->transmitTexture(1);
    fixture.waitForPreloads();
    EXPECT_EQ(fixture.consumer->last().metalTexture(), second);
    EXPECT_FALSE(source->hasCachedTextureForTesting(0));
    EXPECT_FALSE(source->hasCachedTextureForTesting(1));
    // Ready textures are the source's own content and not cache entries, so the warning must not
    // take them away.
    base::NotificationCenter::defaultCenter().post(LMGpuMultipleImageSource::kMemoryWarningNotification);
    source->transmitTexture(0);
    EXPECT_EQ(fixture.consumer->last().metalTexture(), first);
}

TEST(LMGpuMultipleImageSourceTest, PicturesThatCannotBecomeTexturesAreTriedAgain)
{
    Fixture fixture;
    auto png = gfx::encodePng(*solidImage(2, 3)).value();
    // The first entry cannot be decoded and the second is a valid picture 3 high, so one list
    // covers both kinds of failure.
    auto source = LMGpuMultipleImageSource::create(std::vector<std::vector<std::uint8_t>> { { 9, 9, 9 }, png });
    fixture.attach(*source);
    source->transmitTexture(0);
    fixture.waitForPreloads();
    EXPECT_TRUE(fixture.consumer->deliveries.empty());
    EXPECT_FALSE(source->hasCachedTextureForTesting(0));

    // Texture allocation now fails for a picture that does decode. Nothing may be cached for index
    // 1 by then, or it would be delivered in spite of this.
    LMGpuDevice::sharedDevice()->faults().failTextureAllocationsForTesting(3);
    source->transmitTexture(1);
    fixture.waitForPreloads();
    EXPECT_TRUE(fixture.consumer->deliveries.empty());
    // The faults sit on the shared device, so any left over would reach later textures. The same
    // send then succeeds, because the failure was not remembered.
    LMGpuDevice::sharedDevice()->faults().reset();
    source->transmitTexture(1);
    fixture.waitForPreloads();
    ASSERT_EQ(fixture.consumer->deliveries.size(), 1u);
    EXPECT_EQ(fixture.consumer->last().metalTexture()->height(), 3u);

    EXPECT_EQ(LMGpuMultipleImageSource::create(std::vector<Ref<gfx::Image>> {})->sourceCount(), 0u);
    auto fromBitmaps = LMGpuMultipleImageSource::createWithCGImages({ solidImage(6, 1) });
    fixture.attach(*fromBitmaps);
    fromBitmaps->transmitTexture(0);
    fixture.waitForPreloads();
    EXPECT_EQ(fixture.consumer->last().metalTexture()->width(), 6u);
}

TEST(LMGpuMultipleImageSourceTest, IndicesOutsideTheListSendNothing)
{
    struct Case {
        const char* label;
        Ref<LMGpuMultipleImageSource> source;
        std::size_t index;
    };
    // The largest index is a case of its own: adding one to it wraps to 0, so the range check has
    // to look at the index itself.
    const Case cases[] = {
        { "one past the images", LMGpuMultipleImageSource::create({ solidImage(1, 1), solidImage(2, 1) }), 2 },
        { "far past the data", LMGpuMultipleImageSource::create(std::vector<std::vector<std::uint8_t>> { {} }),
            std::size_t(-1) },
        { "past the textures", LMGpuMultipleImageSource::create({ makeTexture(1, 1) }), 1 },
        { "an empty list", LMGpuMultipleImageSource::create(std::vector<Ref<gfx::Image>> {}), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new recorder for each row, so a delivery in one cannot show up in the next.
        Fixture fixture;
        fixture.attach(*c.source);
        c.source->transmitTexture(c.index);
        fixture.waitForPreloads();
        EXPECT_TRUE(fixture.consumer->deliveries.empty());
    }
}
