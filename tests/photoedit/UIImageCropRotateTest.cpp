/*
 * Follows the four coloured quarters of a small picture through cropping, turning, circular
 * clipping and the drawing of a view's flips and quarter turns. Each test paints its picture with
 * quadrants(), hands it to a photoedit function and compares single pixels of the result, read by
 * at(), through expectColour(). Where a colour turns up tells which way the picture went, so a
 * wrong direction or a lost flip shows as a wrong colour at a known place. The samples keep clear
 * of the seams between quarters, where smoothing may mix two colours.
 */
#include <gtest/gtest.h>
#include <numbers>

#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"

namespace {

// Four quadrants of distinct colours, so turns and crops show where each part went.
Ref<gfx::Image> quadrants(int width, int height, bool opaque)
{
    // At scale 1 points and pixels are the same, so the rectangles below and the tests' sample
    // positions use one set of coordinates.
    auto bitmap
        = gfx::BitmapContext::create({ double(width), double(height) }, 1, opaque ? gfx::Opaque::Yes : gfx::Opaque::No)
              .value();
    auto& context = bitmap->context();
    // The 40 x 30 picture has its seams at x = 20 and y = 15. An odd side would put a seam in the
    // middle of a pixel.
    double w = width / 2.0;
    double h = height / 2.0;
    context.setFillColor(gfx::Color(1, 0, 0));
    context.fillRect({ 0, 0, w, h });
    context.setFillColor(gfx::Color(0, 1, 0));
    context.fillRect({ w, 0, w, h });
    // y grows downwards, so blue at y = h is the lower left quarter.
    context.setFillColor(gfx::Color(0, 0, 1));
    context.fillRect({ 0, h, w, h });
    context.setFillColor(gfx::Color(1, 1, 1));
    context.fillRect({ w, h, w, h });
    return bitmap->makeImage();
}

struct Rgba {
    int r, g, b, a;
};

// Converts the whole picture for one pixel, which is fine at these sizes. The position must lie
// inside the picture, as nothing here checks it.
Rgba at(const gfx::Image& image, int x, int y)
{
    auto rgba = image.toRGBA(gfx::AlphaFormat::Straight);
    // Four bytes a pixel and no padding between rows: in a picture 40 wide, (37, 2) starts at byte
    // (2 * 40 + 37) * 4 = 468.
    size_t i = (size_t(y) * image.pixelWidth() + x) * 4;
    return { rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3] };
}

void expectColour(const gfx::Image& image, int x, int y, Rgba expected)
{
    auto actual = at(image, x, y);
    // The checks below fail on the same lines for every caller, so the trace names the pixel.
    SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
    EXPECT_NEAR(actual.r, expected.r, 2);
    EXPECT_NEAR(actual.g, expected.g, 2);
    EXPECT_NEAR(actual.b, expected.b, 2);
    EXPECT_NEAR(actual.a, expected.a, 2);
}

constexpr Rgba kRed { 255, 0, 0, 255 };
constexpr Rgba kGreen { 0, 255, 0, 255 };
constexpr Rgba kBlue { 0, 0, 255, 255 };
constexpr Rgba kWhite { 255, 255, 255, 255 };

TEST(UIImageCropRotateTest, CropsTurnsAndClipsAsTheCropBoxShowed)
{
    auto photo = quadrants(40, 30, true);
    // The frame is given in the turned picture's coordinates: after a quarter turn the 40 x 30
    // photo is 30 x 40, and so is the frame that takes it whole. Angles are whole degrees,
    // positive clockwise.
    struct Case {
        const char* name;
        gfx::Rect frame;
        int angle;
        gfx::IntSize size;
        std::vector<std::tuple<int, int, Rgba>> samples;
    } cases[] = {
        { "whole picture unchanged", { 0, 0, 40, 30 }, 0, { 40, 30 },
            { { 2, 2, kRed }, { 37, 2, kGreen }, { 2, 27, kBlue }, { 37, 27, kWhite } } },
        { "bottom-right quarter", { 20, 15, 20, 15 }, 0, { 20, 15 }, { { 1, 1, kWhite }, { 18, 13, kWhite } } },
        // A quarter turn clockwise: the top-left (red) goes to the top-right.
        { "quarter turn clockwise", { 0, 0, 30, 40 }, 90, { 30, 40 },
            { { 27, 2, kRed }, { 27, 37, kGreen }, { 2, 2, kBlue }, { 2, 37, kWhite } } },
        { "half turn", { 0, 0, 40, 30 }, 180, { 40, 30 }, { { 37, 27, kRed }, { 2, 2, kWhite } } },
        { "quarter turn counter-clockwise", { 0, 0, 30, 40 }, -90, { 30, 40 },
            { { 2, 37, kRed }, { 2, 2, kGreen }, { 27, 37, kBlue }, { 27, 2, kWhite } } },
        // Straightened 5 degrees about the centre: the middle stays where the four parts meet.
        { "straightened region", { 10, 5, 20, 20 }, 5, { 20, 20 }, { { 3, 3, kRed }, { 16, 16, kWhite } } },
        // -97 degrees: a counter-clockwise quarter turn and 7 more, about the turned picture's centre.
        { "quarter turn and straighten", { 5, 10, 20, 20 }, -97, { 20, 20 }, { { 3, 17, kRed }, { 16, 3, kWhite } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = photoedit::croppedImageWithFrame(*photo, c.frame, c.angle, false);
        // The result is dereferenced from here on, so a missing one has to end the test.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelSize(), c.size);
        // An opaque photo stays opaque when the crop is not a circle, at the slanted angles too.
        EXPECT_FALSE(result->hasAlpha());
        // For the clockwise turn, source pixel (x, y) lands at (29 - y, x): red from (2, 2) is
        // found at (27, 2) and green from (37, 2) at (27, 37).
        for (const auto& [x, y, colour] : c.samples)
            expectColour(*result, x, y, colour);
    }
}

TEST(UIImageCropRotateTest, CircleLeavesTheCornersTransparent)
{
    auto photo = quadrants(40, 40, true);
    EXPECT_FALSE(photoedit::hasAlpha(*photo));
    auto circle = photoedit::croppedImageWithFrame(*photo, { 0, 0, 40, 40 }, 0, true);
    ASSERT_TRUE(circle);
    EXPECT_TRUE(circle->hasAlpha());
    // The circle has radius 20 about (20, 20). The middle of a corner pixel is about 27.6 away and
    // falls outside, while that of (10, 10) is about 13.4 away and keeps its colour.
    EXPECT_EQ(at(*circle, 0, 0).a, 0);
    EXPECT_EQ(at(*circle, 39, 39).a, 0);
    expectColour(*circle, 10, 10, kRed);
    expectColour(*circle, 30, 30, kWhite);
    // All the pixels get painted, yet a picture from a context made with Opaque::No still counts
    // as having alpha, and a plain crop of it does too.
    auto withAlpha = quadrants(40, 40, false);
    EXPECT_TRUE(photoedit::hasAlpha(*withAlpha));
    EXPECT_TRUE(photoedit::croppedImageWithFrame(*withAlpha, { 0, 0, 20, 20 }, 0, false)->hasAlpha());
}

// A view's flips and quarter turns drawn into its picture: what the crop screen gets of the canvas photo.
TEST(UIImageCropRotateTest, PictureIsDrawnAsItsViewShowsIt)
{
    auto photo = quadrants(40, 30, true);
    // Transforms turn by radians, unlike the whole degrees of croppedImageWithFrame().
    constexpr double quarter = std::numbers::pi / 2;
    // The panel scales and turns the view's transform in place, as these do.
    auto none = gfx::AffineTransform {};
    struct Case {
        const char* name;
        // The call made last acts on the picture first. For scaled(-1, 1).rotated(quarter) the
        // turn takes red to the top right and the flip then takes it to the top left, (2, 2); the
        // other order would leave it at the bottom right.
        gfx::AffineTransform transform;
        gfx::IntSize size;
        // Where red (the top-left quarter) and white (the bottom-right one) went.
        gfx::IntPoint red, white;
    } cases[] = {
        { "flipped left to right", none.scaled(-1, 1), { 40, 30 }, { 37, 2 }, { 2, 27 } },
        { "flipped upside down", none.scaled(1, -1), { 40, 30 }, { 2, 27 }, { 37, 2 } },
        { "turned right", none.rotated(quarter), { 30, 40 }, { 27, 2 }, { 2, 37 } },
        { "turned left", none.rotated(-quarter), { 30, 40 }, { 2, 37 }, { 27, 2 } },
        { "flipped, then turned right", none.scaled(-1, 1).rotated(quarter), { 30, 40 }, { 2, 2 }, { 27, 37 } },
        { "half turn", none.rotated(quarter).rotated(quarter), { 40, 30 }, { 37, 27 }, { 2, 2 } },
        // A pinch's scale and a free turn's last degrees are not the picture's.
        { "scaled and turned 93 degrees", none.scaled(2.5, 2.5).rotated(quarter + 0.05), { 30, 40 }, { 27, 2 },
            { 2, 37 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = photoedit::imageShownThrough(photo, c.transform);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->pixelSize(), c.size);
        expectColour(*shown, c.red.x, c.red.y, kRed);
        expectColour(*shown, c.white.x, c.white.y, kWhite);
    }
    // 0.1 radians is about 5.7 degrees, nearest to no turn at all, so with no flip either the
    // picture passed in comes back.
    EXPECT_EQ(photoedit::imageShownThrough(photo, none.scaled(3, 3).rotated(0.1)), photo) << "nothing to draw";
    // No picture gives no picture, even with a flip that would need drawing.
    EXPECT_EQ(photoedit::imageShownThrough(nullptr, none.scaled(-1, 1)), nullptr);
}

} // namespace
