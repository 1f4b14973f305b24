#include "platform/gfx/BitmapPool.h"

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"

using namespace gfx;

namespace {

constexpr Pixel kRed { 255, 0, 0, 255 };
constexpr Pixel kClear { 0, 0, 0, 0 };

bool samePixel(Pixel a, Pixel b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

std::unique_ptr<BitmapContext> redBitmap(Opaque opaque = Opaque::No)
{
    auto bitmap = BitmapContext::createWithPixels({ 200, 150 }, opaque).valueOrFixme();
    bitmap->context().setFillColor(Color(1, 0, 0));
    bitmap->context().fillRect({ 0, 0, 200, 150 });
    return bitmap;
}

TEST(BitmapPoolTest, ABitmapOfTheSameSizeReusesMemoryAndStartsAsANewOne)
{
    BitmapPool::clear();
    redBitmap();
    auto reused = BitmapPool::reuseCount.watch();
    // Each starts as a new bitmap would, whatever the memory held before.
    auto clear = BitmapContext::createWithPixels({ 200, 150 }).valueOrFixme();
    EXPECT_EQ(reused.count(), 1u);
    EXPECT_TRUE(samePixel(clear->readPixel(100, 75), kClear));
    EXPECT_TRUE(samePixel(clear->readPixel(199, 149), kClear));
    clear.reset();
    auto black = BitmapContext::createWithPixels({ 200, 150 }, Opaque::Yes).valueOrFixme();
    EXPECT_TRUE(samePixel(black->readPixel(100, 75), Pixel { 0, 0, 0, 255 }));
    black.reset();

    // Memory is kept by byte size, so another shape of the same size reuses it too; a size it cannot hold
    // does not.
    reused = BitmapPool::reuseCount.watch();
    auto fresh = BitmapPool::freshCount.watch();
    BitmapContext::createWithPixels({ 150, 200 }).valueOrFixme();
    EXPECT_EQ(reused.count(), 1u);
    BitmapContext::createWithPixels({ 400, 150 }).valueOrFixme();
    EXPECT_EQ(fresh.count(), 1u);
}

TEST(BitmapPoolTest, ABitmapAFewRowsTallerOrShorterReusesMemoryAndStartsClear)
{
    // A strip following a sliding panel changes height every frame.
    struct Case {
        const char* name;
        IntSize size;
        bool reused;
    };
    const Case cases[] = {
        { "a few rows taller", { 200, 160 }, true },
        { "a few rows shorter", { 200, 120 }, true },
        { "less than a quarter", { 200, 30 }, false },
        { "twice as tall", { 200, 300 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapPool::clear();
        redBitmap();
        auto reused = BitmapPool::reuseCount.watch();
        auto bitmap = BitmapContext::createWithPixels(c.size).valueOrFixme();
        EXPECT_EQ(reused.count(), c.reused ? 1u : 0u);
        EXPECT_TRUE(samePixel(bitmap->readPixel(0, 0), kClear));
        EXPECT_TRUE(samePixel(bitmap->readPixel(c.size.width - 1, c.size.height - 1), kClear));
        // Drawn to its last row, and given back for the next.
        bitmap->context().setFillColor(Color(1, 0, 0));
        bitmap->context().fillRect({ 0, 0, double(c.size.width), double(c.size.height) });
        EXPECT_TRUE(samePixel(bitmap->readPixel(c.size.width - 1, c.size.height - 1), kRed));
    }
}

TEST(BitmapPoolTest, WindowSizedBitmapsStartClearAndReuseTheirMemoryToo)
{
    // Big enough for memory mapped on its own (a phone window at 3x).
    const IntSize size { 1170, 2532 };
    BitmapPool::clear();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "fresh" : "reused");
        auto fresh = BitmapPool::freshCount.watch();
        auto reused = BitmapPool::reuseCount.watch();
        auto bitmap = BitmapContext::createWithPixels(size).valueOrFixme();
        EXPECT_EQ(fresh.count(), round == 0 ? 1u : 0u);
        EXPECT_EQ(reused.count(), round == 0 ? 0u : 1u);
        EXPECT_TRUE(samePixel(bitmap->readPixel(0, 0), kClear));
        EXPECT_TRUE(samePixel(bitmap->readPixel(size.width - 1, size.height - 1), kClear));
        bitmap->context().setFillColor(Color(1, 0, 0));
        bitmap->context().fillRect({ 0, 0, double(size.width), double(size.height) });
        EXPECT_TRUE(samePixel(bitmap->readPixel(size.width - 1, size.height - 1), kRed));
    }
    // Let go of, and made afresh.
    BitmapPool::clear();
    auto again = BitmapContext::createWithPixels(size).valueOrFixme();
    EXPECT_TRUE(samePixel(again->readPixel(size.width / 2, size.height / 2), kClear));
}

TEST(BitmapPoolTest, MemoryStillHeldByAnImageIsNotReused)
{
    BitmapPool::clear();
    auto bitmap = redBitmap();
    // The image holds the bitmap's own pixels, not a copy.
    auto picture = Image::adoptSurface(cairo_surface_reference(bitmap->surface()));
    bitmap.reset();
    auto fresh = BitmapPool::freshCount.watch();
    auto other = BitmapContext::createWithPixels({ 200, 150 }).valueOrFixme();
    EXPECT_EQ(fresh.count(), 1u);
    other->context().clearRect({ 0, 0, 200, 150 });
    EXPECT_TRUE(samePixel(picture->pixelAt(100, 75), kRed));
    // Once the image goes, its memory serves the next bitmap.
    picture = nullptr;
    auto reused = BitmapPool::reuseCount.watch();
    BitmapContext::createWithPixels({ 200, 150 }).valueOrFixme();
    EXPECT_EQ(reused.count(), 1u);
}

TEST(BitmapPoolTest, TransparencyLayersReuseTheirOffscreenMemoryFromFrameToFrame)
{
    auto target = BitmapContext::createWithPixels({ 300, 300 }).valueOrFixme();
    auto frame = [&](double alpha) {
        auto& context = target->context();
        context.clearRect({ 0, 0, 300, 300 });
        context.save();
        context.setAlpha(alpha);
        context.beginTransparencyLayer();
        context.setFillColor(Color(1, 0, 0));
        context.fillRect({ 0, 0, 300, 300 });
        context.endTransparencyLayer();
        context.restore();
    };
    frame(1);
    auto fresh = BitmapPool::freshCount.watch();
    auto reused = BitmapPool::reuseCount.watch();
    frame(0.5);
    EXPECT_EQ(fresh.count(), 0u);
    EXPECT_GT(reused.count(), 0u);
    Pixel half = target->readPixel(150, 150);
    EXPECT_NEAR(half.a, 128, 1);
    EXPECT_NEAR(half.r, 128, 1);
}

TEST(BitmapPoolTest, ClearingLetsKeptMemoryGo)
{
    redBitmap();
    BitmapPool::clear();
    auto fresh = BitmapPool::freshCount.watch();
    BitmapContext::createWithPixels({ 200, 150 }).valueOrFixme();
    EXPECT_EQ(fresh.count(), 1u);
}

} // namespace

TEST(BitmapPoolTest, MemoryNoBitmapTakesAgainGoesBackAfterSomeFrames)
{
    BitmapPool::clear();
    redBitmap();
    std::size_t kept = BitmapPool::keptBytes();
    EXPECT_GT(kept, 0u);
    BitmapPool::releaseIdle(2);
    BitmapPool::releaseIdle(2);
    EXPECT_EQ(BitmapPool::keptBytes(), kept);
    // Taken and given back again, it counts its frames afresh.
    redBitmap();
    BitmapPool::releaseIdle(2);
    BitmapPool::releaseIdle(2);
    EXPECT_EQ(BitmapPool::keptBytes(), kept);
    BitmapPool::releaseIdle(2);
    EXPECT_EQ(BitmapPool::keptBytes(), 0u);
    // Memory a bitmap still holds is not the pool's to give back.
    auto held = redBitmap();
    for (int frame = 0; frame < 4; ++frame)
        BitmapPool::releaseIdle(2);
    EXPECT_TRUE(samePixel(held->readPixel(100, 75), kRed));
    held.reset();
    EXPECT_EQ(BitmapPool::keptBytes(), kept);
}

TEST(BitmapPoolTest, MemoryMappedOnItsOwnGoesBackOnceAFramePassesWithoutTakingIt)
{
    // A window-sized buffer is as big as the window; a small one costs little to keep for a few seconds.
    struct Case {
        const char* name;
        IntSize size;
        int framesKept;
    };
    const Case cases[] = {
        { "window-sized", { 1170, 2532 }, 1 },
        { "small", { 200, 150 }, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BitmapPool::clear();
        BitmapContext::createWithPixels(c.size).valueOrFixme();
        std::size_t kept = BitmapPool::keptBytes();
        EXPECT_GT(kept, 0u);
        for (int frame = 0; frame < c.framesKept; ++frame)
            BitmapPool::releaseIdle(4);
        EXPECT_EQ(BitmapPool::keptBytes(), kept);
        BitmapPool::releaseIdle(4);
        EXPECT_EQ(BitmapPool::keptBytes(), 0u);
    }
    // Taken again by the next frame, window-sized memory stays from frame to frame.
    const IntSize window { 1170, 2532 };
    BitmapPool::clear();
    BitmapContext::createWithPixels(window).valueOrFixme();
    for (int frame = 0; frame < 4; ++frame) {
        BitmapPool::releaseIdle(4);
        auto reused = BitmapPool::reuseCount.watch();
        BitmapContext::createWithPixels(window).valueOrFixme();
        EXPECT_EQ(reused.count(), 1u);
    }
}

TEST(BitmapPoolTest, BitmapsMadeOnceGiveTheirMemoryBackToTheSystem)
{
    const IntSize sizes[] = { { 200, 150 }, { 1170, 2532 } };
    for (IntSize size : sizes) {
        SCOPED_TRACE(size.toString());
        BitmapPool::clear();
        {
            BitmapPool::MadeOnce madeOnce;
            auto bitmap = BitmapContext::createWithPixels(size).valueOrFixme();
            // Its picture is made once too, and both stay whole while held.
            bitmap->context().setFillColor(Color(1, 0, 0));
            bitmap->context().fillRect({ 0, 0, double(size.width), double(size.height) });
            auto picture = bitmap->makeImage();
            bitmap.reset();
            EXPECT_TRUE(samePixel(picture->pixelAt(size.width - 1, size.height - 1), kRed));
        }
        EXPECT_EQ(BitmapPool::keptBytes(), 0u);

        // What a bitmap made outside the scope gives back is kept, wherever it goes; memory kept already
        // serves a bitmap made once, and then goes back to the system with it.
        auto pooled = BitmapContext::createWithPixels(size).valueOrFixme();
        {
            BitmapPool::MadeOnce madeOnce;
            pooled.reset();
            std::size_t kept = BitmapPool::keptBytes();
            EXPECT_GT(kept, 0u);
            auto reused = BitmapPool::reuseCount.watch();
            auto once = BitmapContext::createWithPixels(size).valueOrFixme();
            EXPECT_EQ(reused.count(), 1u);
            EXPECT_TRUE(samePixel(once->readPixel(size.width - 1, size.height - 1), kClear));
        }
        EXPECT_EQ(BitmapPool::keptBytes(), 0u);
    }
    // Scopes nest: the outer one still holds when the inner one ends.
    BitmapPool::clear();
    {
        BitmapPool::MadeOnce outer;
        {
            BitmapPool::MadeOnce inner;
        }
        BitmapContext::createWithPixels({ 200, 150 }).valueOrFixme();
    }
    EXPECT_EQ(BitmapPool::keptBytes(), 0u);
    // Bitmaps made after the scope are kept again.
    BitmapContext::createWithPixels({ 200, 150 }).valueOrFixme();
    EXPECT_GT(BitmapPool::keptBytes(), 0u);
}
