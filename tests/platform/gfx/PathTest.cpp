/*
 * Checks path building and geometry: containment under both fill rules, arcs, tight bounds,
 * rounded corners, subpath starts and transforms. Paths are built from segments or ready-made
 * shapes, then questioned through contains, bounds, currentPoint or the element list. Coordinates
 * run y-down, so clockwise means clockwise on screen, and rectangles are written as x, y, width,
 * height. Several tests depend on closed shapes winding the same way, since non-zero filling cuts
 * a hole only where windings cancel.
 */
#include "platform/gfx/Path.h"

#include <numbers>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;
using gfx::testing::pointsNear;
using gfx::testing::rectsNear;

namespace {

constexpr double pi = std::numbers::pi;

// Builds a 30-unit square around a 10-unit one, both centred on (15, 15). The reversed inner
// square goes down, right, then up, which is counter-clockwise on screen and opposite to
// Path::rect. The centre thus has winding 2 when both agree and 1 - 1 = 0 when they don't.
Path twoNestedSquares(bool innerReversed)
{
    Path path = Path::rect({ 0, 0, 30, 30 });
    if (innerReversed) {
        path.moveTo({ 10, 10 });
        path.lineTo({ 10, 20 });
        path.lineTo({ 20, 20 });
        path.lineTo({ 20, 10 });
        path.closeSubpath();
    } else {
        path.addRect({ 10, 10, 10, 10 });
    }
    return path;
}

} // namespace

TEST(PathTest, ContainsFollowsTheFillRule)
{
    Path triangle;
    triangle.moveTo({ 0, 0 });
    triangle.lineTo({ 20, 0 });
    triangle.lineTo({ 0, 20 });
    // Left open: a fill closes it.

    struct Case {
        const char* name;
        Path path;
        Point point;
        FillRule rule;
        bool inside;
    };
    // The triangle's closing edge is the line x + y = 20, so (5, 5) lies within it and (15, 15)
    // beyond. The circle has centre (10, 10) and radius 10: (10, 1) is 9 away, while (1, 1) is
    // about 12.7 away.
    const Case cases[] = {
        { "inside a rectangle", Path::rect({ 0, 0, 10, 10 }), { 5, 5 }, FillRule::NonZero, true },
        { "outside a rectangle", Path::rect({ 0, 0, 10, 10 }), { 15, 5 }, FillRule::NonZero, false },
        { "hole by even-odd", twoNestedSquares(false), { 15, 15 }, FillRule::EvenOdd, false },
        { "no hole by non-zero when both turn the same way", twoNestedSquares(false), { 15, 15 }, FillRule::NonZero,
            true },
        { "hole by non-zero when the inner square is reversed", twoNestedSquares(true), { 15, 15 }, FillRule::NonZero,
            false },
        { "ring by even-odd", twoNestedSquares(false), { 5, 15 }, FillRule::EvenOdd, true },
        { "open triangle counts as closed", triangle, { 5, 5 }, FillRule::NonZero, true },
        { "beyond the closing edge", triangle, { 15, 15 }, FillRule::NonZero, false },
        { "inside a circle", Path::ellipseIn({ 0, 0, 20, 20 }), { 10, 1 }, FillRule::NonZero, true },
        { "corner of the circle's box", Path::ellipseIn({ 0, 0, 20, 20 }), { 1, 1 }, FillRule::NonZero, false },
        { "empty path", Path(), { 0, 0 }, FillRule::NonZero, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path.contains(c.point, c.rule), c.inside);
    }
}

TEST(PathTest, ArcsUseYDownAnglesAndTheDirectionFlag)
{
    struct Case {
        const char* name;
        double start;
        double end;
        ArcDirection direction;
        Rect bounds;
    };
    // The same pair of angles gives one quarter or the other three depending on direction. The
    // three-quarter arc touches all four extremes, hence the full 20x20 box. From -90° to -180°
    // counter-clockwise runs from the top (0, -10) to the left (-10, 0), the top-left quarter.
    const Case cases[] = {
        // Clockwise from 0 to 90°: from the right-most point down to the bottom.
        { "quarter clockwise", 0, pi / 2, ArcDirection::Clockwise, { 0, 0, 10, 10 } },
        { "three quarters counter-clockwise", 0, pi / 2, ArcDirection::CounterClockwise, { -10, -10, 20, 20 } },
        // 270° to 0° clockwise is the top-right quarter, not three quarters.
        { "top-right quarter", 3 * pi / 2, 0, ArcDirection::Clockwise, { 0, -10, 10, 10 } },
        { "negative angles counter-clockwise", -pi / 2, -pi, ArcDirection::CounterClockwise, { -10, -10, 10, 10 } },
        { "full turn", 0, 2 * pi, ArcDirection::Clockwise, { -10, -10, 20, 20 } },
        { "more than a turn ends at the end angle", 0, 5 * pi, ArcDirection::Clockwise, { -10, -10, 20, 20 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Path path;
        path.addArc({ 0, 0 }, 10, c.start, c.end, c.direction);
        EXPECT_TRUE(rectsNear(path.bounds(), c.bounds, 1e-9));
        ASSERT_TRUE(path.currentPoint().has_value());
        // Bounds can't tell the last two cases apart, but the end point can: 2 pi ends at (10, 0)
        // and 5 pi at (-10, 0). The tolerance is needed because the cosine of a rounded pi / 2
        // isn't exactly zero.
        EXPECT_TRUE(pointsNear(*path.currentPoint(), { 10 * std::cos(c.end), 10 * std::sin(c.end) }, 1e-9));
    }
}

TEST(PathTest, ArcJoinsTheCurrentPointWithALine)
{
    Path path;
    path.moveTo({ -20, 0 });
    path.addArc({ 0, 0 }, 10, 0, pi / 2, ArcDirection::Clockwise);
    // The expected elements are the original move, the joining line to the arc's start at (10, 0),
    // and at least one more for the arc itself. The size check keeps the indexing below in range.
    ASSERT_GE(path.elements().size(), 3u);
    EXPECT_EQ(path.elements()[1].type, Path::ElementType::LineTo);
    EXPECT_TRUE(pointsNear(path.elements()[1].points[0], { 10, 0 }));
    EXPECT_TRUE(rectsNear(path.bounds(), { -20, 0, 30, 10 }, 1e-9));

    // Equal angles sweep nothing, not a full turn. With no current point to join, the arc leaves
    // only a move to its start.
    Path fresh;
    fresh.addArc({ 0, 0 }, 10, pi, pi, ArcDirection::Clockwise);
    ASSERT_EQ(fresh.elements().size(), 1u);
    EXPECT_EQ(fresh.elements()[0].type, Path::ElementType::MoveTo);
}

TEST(PathTest, BoundsAreTightAndControlPointBoundsAreNot)
{
    Path curve;
    curve.moveTo({ 0, 0 });
    curve.curveTo({ 0, 40 }, { 40, 40 }, { 40, 0 });
    // The curve peaks at three quarters of its control height.
    EXPECT_TRUE(rectsNear(curve.bounds(), { 0, 0, 40, 30 }, 1e-9));
    EXPECT_TRUE(rectsNear(curve.controlPointBounds(), { 0, 0, 40, 40 }));

    Path quad;
    // A quadratic with both ends at height 0 peaks at half its control height, so 20 gives 10.
    quad.moveTo({ 0, 0 });
    quad.quadCurveTo({ 10, 20 }, { 20, 0 });
    EXPECT_TRUE(rectsNear(quad.bounds(), { 0, 0, 20, 10 }, 1e-9));

    EXPECT_TRUE(Path().bounds().isNull());
    EXPECT_TRUE(rectsNear(Path::ellipseIn({ 5, 5, 20, 10 }).bounds(), { 5, 5, 20, 10 }, 1e-9));
}

TEST(PathTest, RoundedRectanglesClampAndChooseCorners)
{
    Rect rect { 0, 0, 40, 20 };
    // Half the shorter side, 20 / 2 = 10, limits the radius. The left end then curves around (10,
    // 10), from which (1, 1) is about 12.7 away and (1, 10) only 9.
    Path clamped = Path::roundedRect(rect, 50);
    EXPECT_TRUE(rectsNear(clamped.bounds(), rect, 1e-9));
    // A radius clamped to 10 makes the ends half circles: (1, 1) is outside, the middle of the end inside.
    EXPECT_FALSE(clamped.contains({ 1, 1 }));
    EXPECT_TRUE(clamped.contains({ 1, 10 }));

    // Each probe sits half a unit in from a corner. At a rounded one it is about 10.6 from the
    // arc's centre, beyond the radius of 8; at a square one it is inside.
    Path someCorners = Path::roundedRect(rect, RectCorner::TopLeft | RectCorner::BottomRight, { 8, 8 });
    EXPECT_FALSE(someCorners.contains({ 0.5, 0.5 }));
    EXPECT_TRUE(someCorners.contains({ 39.5, 0.5 }));
    EXPECT_TRUE(someCorners.contains({ 0.5, 19.5 }));
    EXPECT_FALSE(someCorners.contains({ 39.5, 19.5 }));

    // The top-left corner follows an ellipse centred on (16, 4) with radii 16 and 4. For (6, 1.5)
    // the sum (10/16)² + (2.5/4)² is about 0.78, under 1 and so inside; for (1, 1.5) it is about
    // 1.27, outside.
    Path elliptical = Path::roundedRect(rect, RectCorner::All, { 16, 4 });
    EXPECT_TRUE(elliptical.contains({ 6, 1.5 }));
    EXPECT_FALSE(elliptical.contains({ 1, 1.5 }));

    Path square = Path::roundedRect(rect, 0);
    // A zero radius must compare equal to the plain rectangle, a stricter check than covering the
    // same area.
    EXPECT_EQ(square, Path::rect(rect));
}

TEST(PathTest, ClosedShapesRunClockwiseOnScreen)
{
    // Non-zero filling of a shape added twice in the same direction still has no hole, and an ellipse
    // inside a rectangle winds the same way as the rectangle.
    Path shapes = Path::rect({ 0, 0, 40, 40 });
    shapes.addEllipseIn({ 10, 10, 20, 20 });
    EXPECT_TRUE(shapes.contains({ 20, 20 }, FillRule::NonZero));
    // Even-odd finding a hole proves the centre really is covered twice, so the non-zero result
    // above comes from matching directions and not from a missing ellipse.
    EXPECT_FALSE(shapes.contains({ 20, 20 }, FillRule::EvenOdd));
    Path rounded = Path::rect({ 0, 0, 40, 40 });
    rounded.addPath(Path::roundedRect({ 10, 10, 20, 20 }, 4));
    EXPECT_TRUE(rounded.contains({ 20, 20 }, FillRule::NonZero));
}

TEST(PathTest, SegmentsWithoutACurrentPointStartASubpath)
{
    Path path;
    // With nowhere to draw from, the line's target becomes the subpath's start and no line is
    // stored.
    path.lineTo({ 5, 5 });
    ASSERT_EQ(path.elements().size(), 1u);
    EXPECT_EQ(path.elements()[0].type, Path::ElementType::MoveTo);

    Path afterClose = Path::rect({ 0, 0, 10, 10 });
    afterClose.lineTo({ 20, 20 });
    // The line starts a new subpath at the closed square's start point.
    const auto& elements = afterClose.elements();
    // The line appends two elements, a move to (0, 0) and the line itself, so the move is second
    // from the end.
    ASSERT_GE(elements.size(), 2u);
    EXPECT_EQ(elements[elements.size() - 2].type, Path::ElementType::MoveTo);
    EXPECT_EQ(elements[elements.size() - 2].points[0], Point(0, 0));
    EXPECT_EQ(afterClose.currentPoint(), Point(20, 20));

    Path closeOnEmpty;
    closeOnEmpty.closeSubpath();
    EXPECT_TRUE(closeOnEmpty.isEmpty());
}

TEST(PathTest, TransformMovesEveryPoint)
{
    Path path = Path::rect({ 0, 0, 10, 20 });
    // The rotation acts on points first, then the translation: (x, y) becomes (100 - y, x). The
    // 10x20 rectangle therefore lands on x 80 to 100 and y 0 to 10.
    AffineTransform turn = AffineTransform::makeTranslation(100, 0).rotated(pi / 2);
    Path turned = path.transformed(turn);
    EXPECT_TRUE(rectsNear(turned.bounds(), Rect(0, 0, 10, 20).applying(turn), 1e-9));
    // The bounds check above uses the same transform on both sides, so these fixed points are what
    // pin down the order and the direction of the turn.
    EXPECT_TRUE(turned.contains({ 90, 5 }));
    EXPECT_FALSE(turned.contains({ 5, 5 }));

    Path combined;
    combined.addPath(path, AffineTransform::makeTranslation(50, 0));
    EXPECT_TRUE(rectsNear(combined.bounds(), { 50, 0, 10, 20 }));
    // A closed rectangle leaves the current point at its start, (0, 0), and addPath must carry
    // that over shifted by 50 as well.
    EXPECT_TRUE(pointsNear(*combined.currentPoint(), { 50, 0 }));
}
