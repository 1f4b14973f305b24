/*
 * Checks the arithmetic of a crop editor with plain rectangles, sizes and offsets, without a view.
 * The tests run from the usable bounds and the first layout, through touches, drags, recentring
 * and ratio changes, to quarter turns and straightening. Many share the bounds { 14, 14, 347, 589
 * }, which is what contentBounds gives for a 375 x 667 view, so expected numbers can be traced
 * from one test to the next. The functions keep no state between calls: whatever a step needs is
 * passed in, and the new box, offset or zoom is returned.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "photoedit/crop/LMCropGeometry.h"

namespace {

using namespace LMCropGeometry;

// Compares side by side, so a failure names the component that is off. The default tolerance only
// absorbs double rounding; a result that missed a rounding down to whole points would still fail.
void expectRect(gfx::Rect actual, gfx::Rect expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

TEST(LMCropGeometryTest, ContentBoundsKeepTheMarginAndTheDialBand)
{
    // 14 points are kept free on each side and 50 more at the bottom: 375 - 28 = 347 and 667 - 28
    // - 50 = 589.
    expectRect(contentBounds({ 375, 667 }, {}), { 14, 14, 347, 589 });
    // Insets run top, left, bottom, right and add to the margin: x = 14 + 10, y = 14 + 40, width =
    // 347 - 15, height = 589 - 60.
    expectRect(contentBounds({ 375, 667 }, { 40, 10, 20, 5 }), { 24, 54, 332, 529 });
    EXPECT_EQ(rotatedImageSize({ 4000, 3000 }, 90), gfx::Size(3000, 4000));
    // Odd quarter turns swap the sides whatever their sign; half turns don't.
    EXPECT_EQ(rotatedImageSize({ 4000, 3000 }, -270), gfx::Size(3000, 4000));
    EXPECT_EQ(rotatedImageSize({ 4000, 3000 }, 180), gfx::Size(4000, 3000));
}

TEST(LMCropGeometryTest, CropBoxIsClampedToTheContentBounds)
{
    // The far edges lie at x = 361 and y = 603. The case starting at (300, 500) is therefore cut
    // to 61 x 103.
    gfx::Rect content { 14, 14, 347, 589 };
    struct Case {
        gfx::Rect requested;
        gfx::Rect expected;
    } cases[] = {
        // Below the minimum on both sides.
        { { 100, 100, 10, 10 }, { 100, 100, 42, 42 } },
        // Starting left of the bounds: moved to the edge and shortened by the overshoot.
        { { 4, 100, 200, 100 }, { 14, 100, 190, 100 } },
        { { 100, 0, 100, 300 }, { 100, 14, 100, 286 } },
        // Reaching past the far edges.
        { { 300, 500, 200, 200 }, { 300, 500, 61, 103 } },
        // Fractions are rounded down.
        { { 20.7, 30.2, 100.9, 50.5 }, { 20, 30, 100, 50 } },
    };
    for (const auto& c : cases) {
        auto box = clampedCropBox(c.requested, content);
        ASSERT_TRUE(box.has_value());
        expectRect(*box, c.expected);
    }
    // A box without width gives no result, unlike a small one, which is raised to 42. Callers have
    // to handle the empty case.
    EXPECT_FALSE(clampedCropBox({ 20, 20, 0, 100 }, content).has_value());
}

TEST(LMCropGeometryTest, ImageCropFrameFollowsOffsetInsetAndZoom)
{
    // A 4000 x 3000 picture; the content size is the picture at the zoom.
    struct Case {
        const char* name;
        // The size after any quarter turn, so a turned 4000 x 3000 picture is passed as 3000 x
        // 4000.
        gfx::Size image;
        gfx::Size content;
        gfx::Point offset;
        // Offset plus inset is the box's corner within the content. An offset of -14 with a left
        // inset of 14 gives 0, the picture's own edge.
        gfx::EdgeInsets inset;
        gfx::Rect box;
        // In picture pixels. For the panned case, x = (100 + 14) * 4000 / 694, about 657, and y =
        // (-100 + 178) * 3000 / 520 = 450. For the fractional one, 10.6 is first cut to 10, so x =
        // (10 + 14) * 2 = 48, where the unfloored offset would give 49.
        gfx::Rect expected;
    } cases[] = {
        { "fitted whole picture", { 4000, 3000 }, { 347, 260 }, { -14, -178 }, { 178, 14, 229, 14 },
            { 14, 178, 347, 260 }, { 0, 0, 4000, 3000 } },
        { "zoomed twice, panned", { 4000, 3000 }, { 694, 520 }, { 100, -100 }, { 178, 14, 229, 14 },
            { 14, 178, 347, 260 }, { 657, 450, 2000, 1500 } },
        { "offset past the top-left clamps at zero", { 4000, 3000 }, { 347, 260 }, { -40, -200 }, { 178, 14, 229, 14 },
            { 14, 178, 347, 260 }, { 0, 0, 4000, 3000 } },
        { "quarter turn swaps the picture", { 3000, 4000 }, { 300, 400 }, { -14, -14 }, { 14, 14, 100, 100 },
            { 14, 14, 150, 200 }, { 0, 0, 1500, 2000 } },
        { "fractional offset is floored first", { 1000, 1000 }, { 500, 500 }, { 10.6, 20.4 }, { 14, 14, 0, 0 },
            { 14, 14, 100, 100 }, { 48, 68, 200, 200 } },
        { "box wider than the content keeps to the picture", { 1000, 500 }, { 100, 50 }, { -14, -14 }, { 14, 14, 0, 0 },
            { 14, 14, 300, 100 }, { 0, 0, 1000, 500 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(imageCropFrame(c.image, c.content, c.offset, c.inset, c.box), c.expected);
    }
}

TEST(LMCropGeometryTest, InitialLayoutFitsThePictureOrTheRatio)
{
    gfx::Rect content { 14, 14, 347, 589 };
    // An empty ratio means a free crop: the whole picture is fitted. Height is 3000 * 0.08675 =
    // 260.25, cut to 260, and the box is centred at y = 14 + 164.5, cut to 178.
    auto free = initialLayout({ 4000, 3000 }, content, {}, { 375, 667 }, true);
    EXPECT_NEAR(free.zoom, 347.0 / 4000, 1e-12);
    EXPECT_EQ(free.scaledSize, gfx::Size(347, 260));
    expectRect(free.box, { 14, 178, 347, 260 });
    EXPECT_FALSE(free.centringOffset.has_value());
    EXPECT_EQ(free.originalCropBoxSize, gfx::Size(347, 260));

    // A square ratio on a landscape picture: the box is as wide as the bounds allow and the picture covers it.
    auto square = initialLayout({ 4000, 3000 }, content, { 1, 1 }, { 375, 667 }, true);
    expectRect(square.box, { 14, 135, 347, 347 });
    // The zoom comes from the picture's short side, 3000, since fitting the long side would leave
    // the square box partly uncovered.
    EXPECT_NEAR(square.zoom, 347.0 / 3000, 1e-12);
    ASSERT_TRUE(square.centringOffset.has_value());
    // Centred in the whole 375 x 667 view and not in the content bounds: y = (347 - 667) / 2 =
    // -160, and x = (462.67 - 375) / 2, about 44.
    EXPECT_EQ(*square.centringOffset, gfx::Point(44, -160));
    EXPECT_EQ(square.originalCropBoxSize, gfx::Size(347, 260));
    // With the last argument false, the remembered original size is the ratio's box, 347 x 347;
    // with true it is the fitted picture, 347 x 260.
    auto kept = initialLayout({ 4000, 3000 }, content, { 1, 1 }, { 375, 667 }, false);
    EXPECT_EQ(kept.originalCropBoxSize, gfx::Size(347, 347));
}

TEST(LMCropGeometryTest, RestoringAnImageCropFrameFillsTheBoundsCentred)
{
    gfx::Rect content { 14, 14, 347, 589 };
    // At this zoom the frame measures 173.5 x 86.75 points. It could grow 2 times in width or
    // about 6.8 times in height; the smaller factor wins, so the zoom doubles and the box fills
    // the width.
    auto restore = restoreImageCropFrame({ 1000, 500, 2000, 1000 }, content, 0.08675);
    double s = std::min(347 / (2000 * 0.08675), 589 / (1000 * 0.08675));
    EXPECT_NEAR(restore.zoom, 0.08675 * s, 1e-12);
    expectRect(restore.box, { 14, 308.5 - 86.75, 347, 173.5 }, 1e-9);
    // The frame's corner at the new zoom less the inset: 1000 * 0.2 - 20 = 180 and 500 * 0.2 - 10
    // = 90.
    EXPECT_EQ(restoredContentOffset({ 1000, 500, 2000, 1000 }, 0.2, { 10, 20, 0, 0 }), gfx::Point(180, 90));
}

TEST(LMCropGeometryTest, EdgesAreFoundAroundTheOutline)
{
    // The box spans 100 to 300 on both axes, so each point's distance from the outline can be read
    // off directly.
    gfx::Rect box { 100, 100, 200, 200 };
    struct Case {
        gfx::Point point;
        LMCropBoxEdge edge;
        bool startsDrag;
    } cases[] = {
        { { 90, 90 }, LMCropBoxEdge::topLeft, true },
        { { 310, 90 }, LMCropBoxEdge::topRight, true },
        { { 90, 310 }, LMCropBoxEdge::bottomLeft, true },
        { { 305, 305 }, LMCropBoxEdge::bottomRight, true },
        { { 200, 95 }, LMCropBoxEdge::top, true },
        { { 200, 310 }, LMCropBoxEdge::bottom, true },
        { { 95, 200 }, LMCropBoxEdge::left, true },
        { { 315, 200 }, LMCropBoxEdge::right, true },
        // 30 points outside: still an edge, but beyond the 22-point band a drag pans the picture instead.
        { { 70, 200 }, LMCropBoxEdge::left, false },
        // The middle pans the picture.
        { { 200, 200 }, LMCropBoxEdge::none, false },
        { { 40, 40 }, LMCropBoxEdge::none, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        EXPECT_EQ(cropEdgeForPoint(box, c.point), c.edge);
        // Asked separately from the edge because the two can disagree: a point may belong to an
        // edge and still be too far out to start a drag.
        EXPECT_EQ(touchStartsBoxDrag(box, c.point), c.startsDrag);
    }
}

TEST(LMCropGeometryTest, DragStepsWithAndWithoutTheRatioLock)
{
    gfx::Rect content { 14, 14, 347, 589 };
    // Ends at x = 300 and y = 300 with a ratio of 2, which is the ratio the locked cases keep.
    gfx::Rect box { 100, 200, 200, 100 };
    struct Case {
        const char* name;
        LMCropBoxEdge edge;
        bool lock;
        gfx::Point from;
        // The box moves by the distance from the starting touch, not to the touch itself. In the
        // first case 330 - 300 adds 30 to the width.
        gfx::Point to;
        // The side opposite the dragged one stays put. Dragging the left edge far right stops at
        // the minimum width of 42, so x = 300 - 42 = 258. When a locked corner moves unevenly, the
        // two shares are averaged: 20 of 200 and 20 of 100 give 15 percent, so 200 x 100 shrinks
        // to 170 x 85.
        gfx::Rect expected;
    } cases[] = {
        { "right edge outwards", LMCropBoxEdge::right, false, { 300, 250 }, { 330, 250 }, { 100, 200, 230, 100 } },
        { "right edge far left stops at 42", LMCropBoxEdge::right, false, { 300, 250 }, { 0, 250 },
            { 100, 200, 42, 100 } },
        { "left edge far right keeps the right side", LMCropBoxEdge::left, false, { 100, 250 }, { 400, 250 },
            { 258, 200, 42, 100 } },
        { "top-left corner inwards", LMCropBoxEdge::topLeft, false, { 100, 200 }, { 120, 210 }, { 120, 210, 180, 90 } },
        { "top-left corner past the bounds", LMCropBoxEdge::topLeft, false, { 100, 200 }, { -50, 100 },
            { 14, 100, 286, 200 } },
        { "bottom edge down", LMCropBoxEdge::bottom, false, { 200, 300 }, { 200, 350.2 }, { 100, 200, 200, 151 } },
        { "locked ratio 2: right edge keeps height = width / 2", LMCropBoxEdge::right, true, { 300, 250 }, { 340, 250 },
            { 100, 190, 240, 120 } },
        { "locked: right edge never wider than twice the content height", LMCropBoxEdge::right, true, { 300, 250 },
            { 2000, 250 }, { 100, 14, 347, 173.5 } },
        { "locked: top-left outwards does not grow", LMCropBoxEdge::topLeft, true, { 100, 200 }, { 50, 150 },
            { 100, 200, 200, 100 } },
        { "locked: bottom-right grows both", LMCropBoxEdge::bottomRight, true, { 300, 300 }, { 320, 310 },
            { 100, 200, 220, 110 } },
        { "locked: top edge down narrows the box about its middle", LMCropBoxEdge::top, true, { 200, 200 },
            { 200, 220 }, { 120, 220, 160, 80 } },
        { "locked: left edge outwards does not grow", LMCropBoxEdge::left, true, { 100, 250 }, { 80, 250 },
            { 100, 200, 200, 100 } },
        { "locked: bottom edge down widens the box about its middle", LMCropBoxEdge::bottom, true, { 200, 300 },
            { 200, 330 }, { 70, 200, 260, 130 } },
        { "top-right corner outwards", LMCropBoxEdge::topRight, false, { 300, 200 }, { 320, 190 },
            { 100, 190, 220, 110 } },
        { "locked: top-right inwards keeps the bottom", LMCropBoxEdge::topRight, true, { 300, 200 }, { 280, 220 },
            { 100, 215, 170, 85 } },
        { "bottom-left corner outwards", LMCropBoxEdge::bottomLeft, false, { 100, 300 }, { 90, 320 },
            { 90, 200, 210, 120 } },
        { "locked: bottom-left outwards keeps the right side", LMCropBoxEdge::bottomLeft, true, { 100, 300 },
            { 80, 320 }, { 70, 200, 230, 115 } },
        { "no edge leaves the box", LMCropBoxEdge::none, false, { 200, 250 }, { 250, 280 }, { 100, 200, 200, 100 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case from the same box, so no case depends on where an earlier drag
        // ended.
        DragState drag { content, box, c.from, box, c.edge, c.lock };
        expectRect(dragStep(drag, c.to), c.expected, 1e-6);
    }
}

TEST(LMCropGeometryTest, RecentringScalesTheBoxToTheBounds)
{
    gfx::Rect content { 14, 14, 347, 589 };
    // The 100 x 100 box could grow 3.47 times in width or 5.89 times in height. The smaller factor
    // keeps it inside the bounds and its shape unchanged.
    auto centre = recentre(content, { 100, 200, 100, 100 }, { 0, 0 });
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->scale, 3.47, 1e-12);
    expectRect(centre->box, { 14, 135, 347, 347 });
    // The box's middle (150, 250) keeps showing the same content.
    EXPECT_NEAR(centre->offset.x, 150 * 3.47 - 187.5, 1e-9);
    // 308.5 is the vertical middle of the bounds, 14 + 589 / 2, where the scaled middle of the box
    // has to land.
    EXPECT_NEAR(centre->offset.y, 250 * 3.47 - 308.5, 1e-9);
    // A box with no width has no scale to reach the bounds, so the result is empty.
    EXPECT_FALSE(recentre(content, { 100, 200, 0, 100 }, {}).has_value());
}

TEST(LMCropGeometryTest, AspectRatioNarrowsOrShortensTheBox)
{
    gfx::Rect content { 14, 14, 347, 589 };
    struct Case {
        const char* name;
        gfx::Size ratio;
        gfx::Size image;
        gfx::Rect box;
        gfx::Rect expected;
        // Half of what the box lost, so the picture's middle stays in the box although the box's
        // origin doesn't move: from 347 to 260 wide gives 43.5. A box that should widen gives a
        // negative shift, as in (100 - 400) / 2 = -150.
        gfx::Point offset;
        // True only where the ratio asks for more width than the bounds have. At 1:2 a height of
        // 800 needs 400 against 347, so the box is scaled down by 347 / 400. At 9:16 a height of
        // 589 needs just 331, which fits.
        bool resetZoom;
    } cases[] = {
        { "square on a landscape picture narrows", { 1, 1 }, { 4000, 3000 }, { 14, 178, 347, 260 },
            { 14, 178, 260, 260 }, { 43.5, 0 }, false },
        { "square on a portrait picture shortens", { 1, 1 }, { 3000, 4000 }, { 14, 100, 300, 400 },
            { 14, 100, 300, 300 }, { 0, 50 }, false },
        { "16:9 landscape shortens", { 16, 9 }, { 4000, 3000 }, { 14, 178, 347, 260 }, { 14, 178, 347, 195 },
            { 0, 32.5 }, false },
        { "9:16 too wide for the bounds resets the zoom", { 9, 16 }, { 4000, 3000 }, { 14, 14, 347, 589 },
            { 14, 14, 331, 589 }, { 8, 0 }, false },
        { "portrait ratio wider than the bounds", { 1, 2 }, { 1000, 3000 }, { 14, 14, 100, 800 },
            { 14, 14, 347, 800 * 347 / 400.0 }, { -150, 0 }, true },
        { "zero ratio takes the picture's own", { 0, 0 }, { 4000, 3000 }, { 14, 100, 347, 347 }, { 14, 100, 347, 260 },
            { 0, 43.5 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto change = aspectRatioChange(c.ratio, c.image, c.box, content, {});
        expectRect(change.box, c.expected, 1e-9);
        EXPECT_NEAR(change.offset.x, c.offset.x, 1e-9);
        EXPECT_NEAR(change.offset.y, c.offset.y, 1e-9);
        EXPECT_EQ(change.resetZoom, c.resetZoom);
    }
}

TEST(LMCropGeometryTest, QuarterTurnsWrapAndSetAngleKeepsTheSign)
{
    // The angle is carried from the first loop into the second. Four clockwise turns come back to
    // 0 and not 360, while three turns the other way give -270 and are not rewritten as 90.
    int angle = 0;
    for (int i = 0; i < 4; ++i)
        angle = turnedAngle(angle, true);
    EXPECT_EQ(angle, 0);
    for (int i = 0; i < 3; ++i)
        angle = turnedAngle(angle, false);
    EXPECT_EQ(angle, -270);

    struct Case {
        int from;
        int requested;
        // Counted in the direction of the requested sign, even if the other way is shorter: from
        // 180 to -180 takes four turns, through 90, 0 and -90.
        int turns;
        bool clockwise;
    } cases[] = {
        { 0, 90, 1, true },
        { 0, 270, 3, true },
        // 45 is not a quarter turn: taken as 0, from 90 three clockwise turns.
        { 90, 45, 3, true },
        // The sign counts: -90 is another orientation than 90.
        { 90, -90, 2, false },
        { -90, 90, 2, true },
        { -90, -90, 0, false },
        { 180, -180, 4, false },
        { 0, 450, 1, true },
        { 0, -360, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.requested));
        auto turns = turnsToAngle(c.from, c.requested);
        EXPECT_EQ(turns.count, c.turns);
        // Without any turns the direction has no meaning, so it isn't compared.
        if (turns.count > 0) {
            EXPECT_EQ(turns.clockwise, c.clockwise);
        }
        // Replays the turns one by one to show that count and direction really end at the
        // requested angle, once that is reduced to a quarter turn: 450 counts as 90 and 45 as 0.
        int reached = c.from;
        for (int i = 0; i < turns.count; ++i)
            reached = turnedAngle(reached, turns.clockwise);
        EXPECT_EQ(reached, requestedQuarterAngle(c.requested));
    }
    // True when the two angles are equal or half a turn apart, where width and height aren't
    // swapped. A single quarter turn gives false.
    EXPECT_TRUE(restoresLastEdited(0, 0));
    EXPECT_TRUE(restoresLastEdited(-180, 0));
    EXPECT_TRUE(restoresLastEdited(-90, 90));
    EXPECT_FALSE(restoresLastEdited(90, 0));
}

TEST(LMCropGeometryTest, StraighteningZoomsSoThePictureCoversTheBox)
{
    struct Case {
        gfx::Size box;
        int degrees;
        // The growth needed for the tilted box to stay covered. For 300 x 200 at 10 degrees it is
        // (52.1 + 197.0) / 200, about 1.245. The portrait box at -10 degrees gives the same, so
        // neither the sign nor the orientation matters.
        double factor;
    } cases[] = {
        { { 300, 200 }, 0, 1 },
        { { 200, 200 }, 45, 1.41421 },
        { { 300, 200 }, 10, (300 * std::sin(10 * M_PI / 180) + 200 * std::cos(10 * M_PI / 180)) / 200 },
        { { 200, 300 }, -10, (300 * std::sin(10 * M_PI / 180) + 200 * std::cos(10 * M_PI / 180)) / 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The tolerance is set by the table, where the square root of 2 is written with five
        // decimals.
        EXPECT_NEAR(straightenMinimumZoom(c.box, 0.5, c.degrees), 0.5 * c.factor, 1e-5);
    }
    // Below the 45-degree zoom the zoom follows the change of the minimum; above it stays.
    gfx::Size box { 200, 200 };
    // The minimum rises from 0.5 to about 0.579, a step of 0.079. The 45-degree zoom is about
    // 0.707, so a zoom of 0.5 takes the step and 2.0 has room enough already.
    double step = straightenMinimumZoom(box, 0.5, 10) - straightenMinimumZoom(box, 0.5, 0);
    EXPECT_NEAR(straightenedZoom(box, 0.5, 0.5, 0, 10), 0.5 + step, 1e-12);
    EXPECT_DOUBLE_EQ(straightenedZoom(box, 0.5, 2.0, 0, 10), 2.0);
    // The turned box is 260 wide and 347 high. Width allows a factor of about 1.33 and height
    // about 1.70; the smaller is taken so that the box stays within the bounds.
    EXPECT_NEAR(
        quarterTurnScale({ 14, 14, 347, 589 }, { 14, 178, 347, 260 }), std::min(347.0 / 260, 589.0 / 347), 1e-12);
}

} // namespace
