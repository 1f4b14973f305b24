/*
 * Checks three ways of drawing with a picture's shape: cutting it by a mask, filling its
 * silhouette with one colour, and stamping that silhouette in rings to make an outline. The inputs
 * are painted pixel by pixel by paintedImage(), or by solid() when one colour will do, and
 * expectPixel() compares chosen pixels of the results. The tests also pin down the result's size
 * and scale, since points, pixels and the outline's width all enter into it.
 */
#include <gtest/gtest.h>

#include "photoedit/UIImageMasking.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/window/Screen.h"

namespace {

using gfx::Color;
using gfx::Pixel;

// A picture of `width` x `height` pixels at `scale`, each pixel filled by `paint(x, y)`.
template<typename Paint>
Ref<gfx::Image> paintedImage(int width, int height, Paint paint, double scale = 1, bool opaque = false)
{
    // The context takes its size in points, so the pixel counts are divided by the scale: 8 x 4
    // pixels at scale 2 are 4 x 2 points.
    auto context = gfx::BitmapContext::create(
        { width / scale, height / scale }, scale, opaque ? gfx::Opaque::Yes : gfx::Opaque::No)
                       .value();
    auto& graphics = context->context();
    // Undoes the context's own scale, so that a 1 x 1 rectangle below covers exactly one pixel at
    // any scale.
    graphics.scale(1 / scale, 1 / scale);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            graphics.setFillColor(paint(x, y));
            graphics.fillRect({ { double(x), double(y) }, { 1, 1 } });
        }
    }
    return context->makeImage();
}

// Leaves `opaque` at its default, so the picture has an alpha channel even when its colour is
// solid. As a mask it therefore counts by its alpha and not by its brightness.
Ref<gfx::Image> solid(int width, int height, Color color, double scale = 1)
{
    return paintedImage(
        width, height, [color](int, int) { return color; }, scale);
}

// The default tolerance of 1 absorbs rounding, as when half of 255 becomes 127 or 128.
void expectPixel(const gfx::Image& image, int x, int y, Pixel expected, int tolerance = 1)
{
    auto pixel = image.pixelAt(x, y);
    SCOPED_TRACE("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + pixel.toString() + ", expected "
        + expected.toString());
    EXPECT_NEAR(expected.r, pixel.r, tolerance);
    EXPECT_NEAR(expected.g, pixel.g, tolerance);
    EXPECT_NEAR(expected.b, pixel.b, tolerance);
    EXPECT_NEAR(expected.a, pixel.a, tolerance);
}

constexpr Pixel kClear { 0, 0, 0, 0 };
constexpr Pixel kMaskRed { 255, 0, 0, 255 };
constexpr Pixel kMaskGreen { 0, 255, 0, 255 };

TEST(UIImageMaskingTest, ClipToMaskKeepsTheImageWhereTheMaskLetsItLand)
{
    auto picture = solid(8, 4, Color(1, 0, 0));
    // The alpha mask is black where it lets the picture through, so reading it by brightness would
    // give an empty result; the opaque mask has the same alpha all over, so only its brightness
    // can tell the halves apart.
    struct Case {
        const char* name;
        Ref<gfx::Image> mask;
    };
    // Both masks are stretched from 4 x 1 over the picture: the left half lands, the right does not.
    const Case cases[] = {
        { "alpha mask", paintedImage(4, 1, [](int x, int) { return x < 2 ? Color(0, 0, 0, 1) : Color::clear(); }) },
        { "luminance of an opaque mask",
            paintedImage(
                4, 1, [](int x, int) { return x < 2 ? Color(1, 1, 1) : Color(0, 0, 0); }, 1, true) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto clipped = photoedit::clipToMask(*picture, c.mask.get());
        ASSERT_TRUE(clipped);
        EXPECT_EQ(8, clipped->pixelWidth());
        EXPECT_EQ(4, clipped->pixelHeight());
        EXPECT_EQ(1, clipped->scale());
        // Each mask pixel covers two columns of the picture, with the edge at x = 4. Columns 3 and
        // 4 go unsampled because stretching may blend the mask there.
        expectPixel(*clipped, 0, 0, kMaskRed);
        expectPixel(*clipped, 2, 3, kMaskRed);
        expectPixel(*clipped, 6, 0, kClear);
        expectPixel(*clipped, 7, 3, kClear);
    }
}

TEST(UIImageMaskingTest, ClipToMaskSizesTheResultInWholePointsAtScaleOne)
{
    // One black pixel with full alpha, stretched over the picture, lets all of it through, so the
    // cases below depend on size alone.
    auto mask = solid(1, 1, Color(0, 0, 0));
    // 1007 x 502 pixels at scale 10: 100.7 x 50.2 points.
    auto fractional = gfx::Image::createTransparent({ 1007, 502 }, 10).value();
    auto clipped = photoedit::clipToMask(*fractional, mask.get());
    ASSERT_TRUE(clipped);
    // The fractions are cut off, so 100.7 gives 100 and not 101.
    EXPECT_EQ(100, clipped->pixelWidth());
    EXPECT_EQ(50, clipped->pixelHeight());

    // 8 x 4 pixels at scale 2 are 4 x 2 points, and the result has one pixel for each point. (3,
    // 1) is its last pixel.
    auto retina = solid(8, 4, Color(0, 1, 0), 2);
    auto fromRetina = photoedit::clipToMask(*retina, mask.get());
    ASSERT_TRUE(fromRetina);
    EXPECT_EQ(4, fromRetina->pixelWidth());
    EXPECT_EQ(1, fromRetina->scale());
    expectPixel(*fromRetina, 3, 1, kMaskGreen);

    // A null mask gives no picture, rather than the picture uncut.
    EXPECT_FALSE(photoedit::clipToMask(*retina, nullptr));
    // The height is a whole 5 points, so the width alone decides this case.
    auto thin
        = gfx::Image::createTransparent({ 1, 10 }, 2).value()->withScaleAndOrientation(2, gfx::ImageOrientation::Up);
    // 0.5 points wide truncates to no pixel at all.
    EXPECT_FALSE(photoedit::clipToMask(*thin, mask.get()));
}

TEST(UIImageMaskingTest, SilhouetteIsTheColourWeightedByCoverage)
{
    // White, half-covered blue and nothing: only the coverage may reach the silhouette, none of
    // the picture's own colours.
    auto picture = paintedImage(3, 1, [](int x, int) {
        return x == 0 ? Color(1, 1, 1) : x == 1 ? Color(0, 0, 1, 0.5) : Color::clear();
    });
    auto silhouette = photoedit::filledSilhouette(*picture, Color(0, 1, 0), 1);
    ASSERT_TRUE(silhouette);
    expectPixel(*silhouette, 0, 0, kMaskGreen);
    // pixelAt() gives colours already multiplied by alpha, so green at half coverage reads 128 in
    // both green and alpha.
    expectPixel(*silhouette, 1, 0, Pixel { 0, 128, 0, 128 });
    expectPixel(*silhouette, 2, 0, kClear);

    // At the screen scale by default.
    auto atScreenScale = photoedit::filledSilhouette(*picture, Color(0, 1, 0));
    ASSERT_TRUE(atScreenScale);
    EXPECT_EQ(int(3 * ui::Screen::main().scale()), atScreenScale->pixelWidth());
}

TEST(UIImageMaskingTest, DrawBlendedStampsTheSilhouetteAroundTheImage)
{
    auto dot = solid(2, 2, Color(1, 0, 0));
    // n = 4, m = 2, w = 10: stamps 5 and 10 points out at 0, 90, 180 and 270 degrees on a 22 x 22 canvas
    // centred at (11, 11).
    auto outline = photoedit::drawBlended(*dot, Color(0, 1, 0), false, 4, 2, 10, 1);
    ASSERT_TRUE(outline);
    EXPECT_EQ(22, outline->pixelWidth());
    EXPECT_EQ(22, outline->pixelHeight());
    // Each stamp is 2 x 2 pixels. The one 5 points to the right is centred at (16, 11) and covers
    // columns 15 and 16 of rows 10 and 11, so (15, 10) and (16, 11) are its opposite corners.
    for (auto [x, y] : { std::pair { 15, 10 }, { 16, 11 }, { 20, 10 }, { 21, 11 }, { 10, 15 }, { 11, 21 }, { 5, 10 },
             { 0, 11 }, { 10, 5 }, { 11, 0 } })
        expectPixel(*outline, x, y, kMaskGreen);
    // The picture's own place, the gaps inside and between the two rings, and the diagonals, which
    // four angles never reach.
    for (auto [x, y] : { std::pair { 11, 11 }, { 10, 10 }, { 18, 11 }, { 13, 11 }, { 16, 16 }, { 5, 5 } })
        expectPixel(*outline, x, y, kClear);

    auto withImage = photoedit::drawBlended(*dot, Color(0, 1, 0), true, 4, 2, 10, 1);
    expectPixel(*withImage, 10, 10, kMaskRed);
    expectPixel(*withImage, 11, 11, kMaskRed);
    // The picture drawn on top covers only columns and rows 10 and 11, so the stamps around it
    // remain.
    expectPixel(*withImage, 16, 11, kMaskGreen);
}

TEST(UIImageMaskingTest, DrawBlendedEdgeCases)
{
    auto dot = solid(2, 2, Color(1, 0, 0));
    struct Case {
        const char* name;
        bool onTop;
        int angles;
        double width;
        // Side of the square result, 2 + 2 * width with a negative width taken as 0: a width of 3
        // gives 8. The canvas grows even when no angles means no stamps.
        int canvas;
        Pixel centre;
        Pixel corner;
    };
    const Case cases[] = {
        { "negative width acts as 0: stamps land on the image", false, 20, -5, 2, kMaskGreen, kMaskGreen },
        { "negative zero", false, 20, -0.0, 2, kMaskGreen, kMaskGreen },
        { "no angles, image on top", true, 0, 3, 8, kMaskRed, kClear },
        { "no angles, nothing on top", false, 0, 3, 8, kClear, kClear },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = photoedit::drawBlended(*dot, Color(0, 1, 0), c.onTop, c.angles, 1, c.width, 1);
        ASSERT_TRUE(result);
        EXPECT_EQ(c.canvas, result->pixelWidth());
        EXPECT_EQ(c.canvas, result->pixelHeight());
        // On the 8-pixel canvas the centre sample (4, 4) lies in the picture's pixels 3 and 4. On
        // the 2-pixel one, centre and corner both lie under the stamps.
        expectPixel(*result, c.canvas / 2, c.canvas / 2, c.centre);
        expectPixel(*result, 0, 0, c.corner);
    }
}

} // namespace
