/*
 * Checks bitmaps from creation to the pictures taken from them: how points and scale become
 * pixels, which sizes are refused, what a new bitmap holds, and how pictures relate to later
 * drawing. Drawing goes through the bitmap's context in points, while readPixel and pixelAt
 * address pixels, so coordinates differ by the scale. A picture can be taken with makeImage, which
 * leaves the bitmap usable, or with finishBitmap, which takes the bitmap over. The last test
 * compares drawImageIntoNewBitmap with the same picture drawn in one go through a context.
 */
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/FinishedBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <gtest/gtest.h>

#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;

TEST(BitmapContextTest, PixelSizeIsPointsTimesScaleRoundedUp)
{
    struct Case {
        const char* name;
        Size size;
        double scale;
        IntSize pixels;
    };
    // The last case guards the rounding up: 100.0 / 3 * 3 may land a hair off 100 in floating
    // point, and a plain ceiling could then add a column, giving 101.
    const Case cases[] = {
        { "scale 1", { 40, 30 }, 1, { 40, 30 } },
        { "scale 3", { 40, 30 }, 3, { 120, 90 } },
        { "fractional points grow to whole pixels", { 100.7, 50.2 }, 1, { 101, 51 } },
        { "products that are whole up to rounding do not grow", { 100.0 / 3, 10 }, 3, { 100, 30 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = BitmapContext::create(c.size, c.scale);
        // The value may be read only after this check, so a failed creation ends the test with its
        // error text.
        ASSERT_TRUE(bitmap.hasValue()) << bitmap.error().toString();
        EXPECT_EQ(bitmap.value()->pixelSize(), c.pixels);
        Ref<Image> image = bitmap.value()->makeImage();
        EXPECT_EQ(image->pixelSize(), c.pixels);
        EXPECT_EQ(image->scale(), c.scale);
    }
}

TEST(BitmapContextTest, BadSizesAreRefused)
{
    struct Case {
        const char* name;
        Size size;
        double scale;
    };
    // The last two fail by size alone: 10000 points at scale 3 ask for 30000 pixels a side, and
    // 15000 by 15000 is 225 million pixels in total.
    const Case cases[] = {
        { "zero width", { 0, 10 }, 1 },
        { "negative", { 10, -1 }, 1 },
        { "zero scale", { 10, 10 }, 0 },
        { "not a number", { NAN, 10 }, 1 },
        { "over the limit", { 10000, 10000 }, 3 },
        { "too many pixels", { 15000, 15000 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(BitmapContext::create(c.size, c.scale).hasValue());
    }
}

TEST(BitmapContextTest, StartsTransparentOrOpaqueBlack)
{
    auto clear = BitmapContext::create({ 4, 4 }, 1).valueOrFixme();
    EXPECT_EQ(clear->readPixel(1, 1), (Pixel { 0, 0, 0, 0 }));
    EXPECT_TRUE(clear->makeImage()->hasAlpha());
    auto opaque = BitmapContext::create({ 4, 4 }, 1, Opaque::Yes).valueOrFixme();
    EXPECT_EQ(opaque->readPixel(1, 1), (Pixel { 0, 0, 0, 255 }));
    EXPECT_FALSE(opaque->makeImage()->hasAlpha());
    // A read outside the bitmap gives a default pixel instead of touching memory beyond the rows.
    EXPECT_EQ(clear->readPixel(-1, 0), Pixel {});
}

TEST(BitmapContextTest, ImagesAreSnapshots)
{
    auto bitmap = BitmapContext::create({ 40, 30 }, 2).valueOrFixme();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 10, 10 });
    // Taken between the two fills: the picture must keep the red square after the blue fill covers
    // the whole bitmap.
    Ref<Image> first = bitmap->makeImage();
    context.setFillColor(Color(0, 0, 1));
    context.fillRect({ 0, 0, 40, 30 });
    EXPECT_EQ(first->pixelAt(5, 5), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(first->pixelAt(19, 19), (Pixel { 255, 0, 0, 255 })) << "10 points are 20 pixels at scale 2";
    // The square covers pixels 0 to 19 each way, so 20 is the first one outside it and still shows
    // the clear start.
    EXPECT_EQ(first->pixelAt(20, 20), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(first->size(), Size(40, 30));
    EXPECT_EQ(bitmap->readPixel(5, 5), (Pixel { 0, 0, 255, 255 }));
}

// A finished bitmap's picture is the snapshot makeImage gives, at the same scale, size and alpha, for clear and
// opaque bitmaps alike.
TEST(BitmapContextTest, AFinishedBitmapsPictureIsItsSnapshot)
{
    for (auto opaque : { Opaque::No, Opaque::Yes }) {
        SCOPED_TRACE(int(opaque));
        auto bitmap = BitmapContext::create({ 40, 30 }, 2, opaque).valueOrFixme();
        // Half-transparent red comes out differently on the two kinds: it stays see-through on a
        // clear bitmap and blends with black on an opaque one.
        bitmap->context().setFillColor(Color(1, 0, 0, 0.5));
        bitmap->context().fillRect({ 0, 0, 10, 10 });
        // Has to come before finishBitmap, since the bitmap is moved away there and cannot be
        // asked afterwards.
        Ref<Image> snapshot = bitmap->makeImage();
        Ref<Image> finished = finishBitmap(std::move(bitmap));
        EXPECT_EQ(finished->size(), snapshot->size());
        EXPECT_EQ(finished->scale(), 2);
        EXPECT_EQ(finished->hasAlpha(), snapshot->hasAlpha());
        // Inside the square, its last pixel, the first one past it, and the far corner of the 80
        // by 60 pixels.
        for (auto [x, y] : { std::pair(5, 5), std::pair(19, 19), std::pair(20, 20), std::pair(79, 59) })
            EXPECT_EQ(finished->pixelAt(x, y), snapshot->pixelAt(x, y)) << x << "," << y;
    }
}

TEST(BitmapContextTest, ImagesDrawnIntoANewBitmapInBandsLookLikeOneDrawing)
{
    // A picture with detail in every row, so a band drawn out of place would show.
    auto source = BitmapContext::create({ 600, 450 }, 1).valueOrFixme();
    // Stripes three rows high whose colours repeat after different counts, whose alpha switches
    // between 0.5 and 1, and whose left edge shifts with y. The edge moves at most 39, so 39 + 560
    // still fits in the width of 600.
    for (int y = 0; y < 450; y += 3) {
        source->context().setFillColor(Color((y % 7) / 7.0, (y % 11) / 11.0, (y % 13) / 13.0, 0.5 + (y % 2) * 0.5));
        source->context().fillRect({ double(y % 40), double(y), 560, 3 });
    }
    Ref<Image> picture = source->makeImage();
    struct Case {
        const char* name;
        Ref<Image> image;
        Size size;
        Rect rect;
        InterpolationQuality quality { InterpolationQuality::Default };
    };
    const Case cases[] = {
        { "shrunk a little", picture, { 527, 395 }, { 0, 0, 527, 395 } },
        { "shrunk a lot, fractional size", picture, { 200.5, 150.4 }, { 0, 0, 200.5, 150.4 } },
        { "enlarged into part of the bitmap", picture, { 900, 900 }, { 30, 40, 800, 700 } },
        { "turned by its orientation", picture->withScaleAndOrientation(2, ImageOrientation::Right), { 300, 500 },
            { 0, 0, 300, 500 } },
        { "shrunk at the highest quality", picture, { 190, 140 }, { 0, 0, 190, 140 }, InterpolationQuality::High },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is the whole picture drawn by a single drawImage call, with the same
        // quality and rectangle.
        auto expected = BitmapContext::create(c.size, 1).valueOrFixme();
        expected->context().setInterpolationQuality(c.quality);
        expected->context().drawImage(*c.image, c.rect);
        Ref<Image> want = expected->makeImage();
        auto drawn = drawImageIntoNewBitmap(*c.image, c.size, c.rect, c.quality);
        ASSERT_TRUE(drawn.hasValue()) << drawn.error().toString();
        Ref<Image> got = drawn.value();
        // The loops below read both pictures at the same coordinates, so they need equal sizes.
        // The fractional case gives 201 by 151 pixels for both.
        ASSERT_EQ(got->pixelSize(), want->pixelSize());
        EXPECT_EQ(got->scale(), 1);
        EXPECT_TRUE(got->hasAlpha());
        // Bands sample the picture from their own origin: fixed-point rounding may move a channel a level or two.
        int worst = 0;
        for (int y = 0; y < want->pixelHeight(); ++y) {
            for (int x = 0; x < want->pixelWidth(); ++x) {
                Pixel a = got->pixelAt(x, y), b = want->pixelAt(x, y);
                worst = std::max(
                    { worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a) });
            }
        }
        // Checks the largest difference of any channel in the whole picture, so one misplaced row
        // is enough to fail even when the rest matches.
        EXPECT_LE(worst, 2);
    }
    // A size with no width is refused here just as it is by BitmapContext::create.
    EXPECT_FALSE(drawImageIntoNewBitmap(*picture, { 0, 10 }, { 0, 0, 10, 10 }).hasValue());
}
