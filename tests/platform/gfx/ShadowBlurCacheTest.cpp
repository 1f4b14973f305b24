#include "platform/gfx/ShadowBlurCache.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"

using namespace gfx;

namespace {

// A rounded square with a dot beside it, drawn with a shadow.
struct Caster {
    Point origin { 10, 10 };
    double side { 16 };
    double blur { 6 };
    Color shadowColor { Color::black() };
    double fillAlpha { 1 };
};

std::unique_ptr<BitmapContext> draw(const Caster& caster)
{
    auto bitmap = BitmapContext::create({ 70, 60 }, 1).valueOrFixme();
    auto& context = bitmap->context();
    context.setShadow({ { 3, 4 }, caster.blur, caster.shadowColor });
    context.setFillColor(Color::white().withAlpha(caster.fillAlpha));
    context.beginTransparencyLayer();
    context.fillPath(Path::roundedRect({ caster.origin, { caster.side, caster.side } }, 4));
    context.fillEllipseIn({ caster.origin.x + caster.side + 2, caster.origin.y, 6, 6 });
    context.endTransparencyLayer();
    return bitmap;
}

::testing::AssertionResult samePixels(BitmapContext& actual, BitmapContext& expected)
{
    for (int y = 0; y < actual.pixelSize().height; ++y) {
        for (int x = 0; x < actual.pixelSize().width; ++x) {
            Pixel a = actual.readPixel(x, y), e = expected.readPixel(x, y);
            if (a.r != e.r || a.g != e.g || a.b != e.b || a.a != e.a)
                return ::testing::AssertionFailure() << "differs at " << x << "," << y;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(ShadowBlurCacheTest, AnOutlineIsBlurredOnceForEachRadiusWhereverItLands)
{
    struct Step {
        const char* what;
        Caster caster;
        bool blursAgain;
    };
    Caster first;
    Caster moved = first;
    moved.origin = { 31, 22 };
    Caster recoloured = moved;
    recoloured.shadowColor = Color(0, 0, 1, 0.5);
    Caster halfPixel = moved;
    halfPixel.origin.x += 0.5;
    Caster wider = first;
    wider.blur = 10;
    Caster bigger = first;
    bigger.side = 18;
    Caster fainter = first;
    fainter.fillAlpha = 0.5;
    const Step steps[] = {
        { "first drawing", first, true },
        { "drawn again", first, false },
        { "moved by whole pixels", moved, false },
        { "another shadow colour", recoloured, false },
        { "moved by half a pixel", halfPixel, true },
        { "another radius", wider, true },
        { "another size", bigger, true },
        { "another alpha", fainter, true },
    };
    ShadowBlurCache::shared().clear();
    // Each step follows the one before it alone in the cache: the fresh drawing that checks it refills the cache.
    for (const auto& step : steps) {
        auto blurs = ShadowBlurCache::blurCount.watch();
        auto kept = draw(step.caster);
        EXPECT_EQ(blurs.count() > 0, step.blursAgain) << step.what;
        // A kept blur gives the pixels a blur made afresh gives.
        ShadowBlurCache::shared().clear();
        auto fresh = draw(step.caster);
        EXPECT_TRUE(samePixels(*kept, *fresh)) << step.what;
    }
    // The colour is applied as the kept blur is drawn.
    auto blue = draw(recoloured);
    Pixel shadow = blue->readPixel(int(recoloured.origin.x) + 8 + 3, int(recoloured.origin.y) + 16 + 3);
    EXPECT_GT(shadow.b, 40);
    EXPECT_EQ(shadow.r, 0);
}

TEST(ShadowBlurCacheTest, WhatIsAllClearCastsNoShadow)
{
    std::vector<std::uint8_t> clear(20 * 10, 0);
    EXPECT_FALSE(ShadowBlurCache::shared().blur(clear.data(), 20, 10, 20, 3));
    // One lit pixel is cut out with the blur's room around it, placed where it came from.
    clear[5 * 20 + 7] = 255;
    auto blurred = ShadowBlurCache::shared().blur(clear.data(), 20, 10, 20, 3);
    ASSERT_TRUE(blurred);
    int width = cairo_image_surface_get_width(blurred->surface.get());
    EXPECT_EQ(blurred->x + width / 2, 7);
    EXPECT_EQ(cairo_image_surface_get_height(blurred->surface.get()), width);
}

} // namespace
