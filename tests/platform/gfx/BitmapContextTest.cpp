#include "platform/gfx/BitmapContext.h"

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
    const Case cases[] = {
        { "scale 1", { 40, 30 }, 1, { 40, 30 } },
        { "scale 3", { 40, 30 }, 3, { 120, 90 } },
        { "fractional points grow to whole pixels", { 100.7, 50.2 }, 1, { 101, 51 } },
        { "products that are whole up to rounding do not grow", { 100.0 / 3, 10 }, 3, { 100, 30 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = BitmapContext::create(c.size, c.scale);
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
    EXPECT_EQ(clear->readPixel(-1, 0), Pixel {});
}

TEST(BitmapContextTest, ImagesAreSnapshots)
{
    auto bitmap = BitmapContext::create({ 40, 30 }, 2).valueOrFixme();
    GraphicsContext& context = bitmap->context();
    context.setFillColor(Color(1, 0, 0));
    context.fillRect({ 0, 0, 10, 10 });
    Ref<Image> first = bitmap->makeImage();
    context.setFillColor(Color(0, 0, 1));
    context.fillRect({ 0, 0, 40, 30 });
    EXPECT_EQ(first->pixelAt(5, 5), (Pixel { 255, 0, 0, 255 }));
    EXPECT_EQ(first->pixelAt(19, 19), (Pixel { 255, 0, 0, 255 })) << "10 points are 20 pixels at scale 2";
    EXPECT_EQ(first->pixelAt(20, 20), (Pixel { 0, 0, 0, 0 }));
    EXPECT_EQ(first->size(), Size(40, 30));
    EXPECT_EQ(bitmap->readPixel(5, 5), (Pixel { 0, 0, 255, 255 }));
}
