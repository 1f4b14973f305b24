/*
 * Pins down the conventions of the rectangle types: a negative size describes the same area as its
 * standardized form, null differs from merely empty, and points on the far edges lie outside. Most
 * tests are tables whose rows pair a rectangle or a computed result with the expected one.
 * `rectsNear` compares where rounding may creep in, and exact equality serves where the numbers
 * are exactly representable.
 */
#include "platform/gfx/Rect.h"

#include <numbers>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;
using gfx::testing::rectsNear;

// The negative size reaches back from the origin: x runs from 10 - 4 = 6 to 10 and y from 20 - 6 =
// 14 to 20. The accessors answer for that area, so the width is 4, not -4.
TEST(RectTest, AccessorsWorkOnTheStandardizedRect)
{
    Rect rect(10, 20, -4, -6);
    EXPECT_EQ(rect.minX(), 6);
    EXPECT_EQ(rect.maxX(), 10);
    EXPECT_EQ(rect.midX(), 8);
    EXPECT_EQ(rect.minY(), 14);
    EXPECT_EQ(rect.maxY(), 20);
    EXPECT_EQ(rect.midY(), 17);
    EXPECT_EQ(rect.width(), 4);
    EXPECT_EQ(rect.height(), 6);
    EXPECT_EQ(rect.standardized(), Rect(6, 14, 4, 6));
    EXPECT_EQ(rect.center(), Point(8, 17));
}

TEST(RectTest, NullAndEmptyRects)
{
    // Null counts as empty, but an empty rectangle is not null. A size of -1 by -1 is neither,
    // since it still covers one unit of area.
    struct Case {
        const char* name;
        Rect rect;
        bool isNull;
        bool isEmpty;
    };
    const Case cases[] = {
        { "null", Rect::null(), true, true },
        { "zero", Rect::zero(), false, true },
        { "zero width", Rect(5, 5, 0, 10), false, true },
        { "zero height", Rect(5, 5, 10, 0), false, true },
        { "negative size", Rect(5, 5, -1, -1), false, false },
        { "ordinary", Rect(0, 0, 1, 1), false, false },
        { "infinite", Rect::infinite(), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rect.isNull(), c.isNull);
        EXPECT_EQ(c.rect.isEmpty(), c.isEmpty);
    }
    EXPECT_TRUE(Rect::infinite().isInfinite());
    EXPECT_FALSE(Rect(0, 0, 1e300, 1e300).isInfinite());
}

TEST(RectTest, InsetOffsetIntersectionAndUnion)
{
    // `actual` is computed while the table is built, before any case name is traced.
    struct Case {
        const char* name;
        Rect actual;
        Rect expected;
    };
    // An inset takes twice its amount from a side: 10 - 12 is negative and gives null, while 10 -
    // 10 leaves an empty rectangle that keeps its place. Edge insets go top, left, bottom, right,
    // so the width is 100 - 2 - 4 = 94. For `integral`, x from 0.5 to 1.7 widens to 0 to 2.
    const Case cases[] = {
        { "inset", Rect(0, 0, 100, 50).insetBy(10, 5), Rect(10, 5, 80, 40) },
        { "inset standardizes first", Rect(100, 50, -100, -50).insetBy(10, 5), Rect(10, 5, 80, 40) },
        { "negative inset grows", Rect(10, 10, 10, 10).insetBy(-5, -5), Rect(5, 5, 20, 20) },
        { "inset beyond the size is null", Rect(0, 0, 10, 10).insetBy(6, 0), Rect::null() },
        { "inset down to nothing is empty, not null", Rect(0, 0, 10, 10).insetBy(5, 5), Rect(5, 5, 0, 0) },
        { "inset of null", Rect::null().insetBy(1, 1), Rect::null() },
        { "edge insets", Rect(0, 0, 100, 50).inset({ 1, 2, 3, 4 }), Rect(2, 1, 94, 46) },
        { "offset", Rect(1, 2, 3, 4).offsetBy(10, -2), Rect(11, 0, 3, 4) },
        { "offset of null", Rect::null().offsetBy(1, 1), Rect::null() },
        { "overlap", Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5) },
        { "disjoint", Rect(0, 0, 10, 10).intersection(Rect(20, 0, 5, 5)), Rect::null() },
        { "touching edges meet in a line", Rect(0, 0, 10, 10).intersection(Rect(10, 0, 10, 10)), Rect(10, 0, 0, 10) },
        { "intersection with null", Rect(0, 0, 10, 10).intersection(Rect::null()), Rect::null() },
        { "intersection of unstandardized", Rect(10, 10, -10, -10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5) },
        { "union", Rect(0, 0, 10, 10).unionWith(Rect(20, 5, 5, 10)), Rect(0, 0, 25, 15) },
        { "union ignores null", Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4) },
        { "union with null on the right", Rect(1, 2, -3, 4).unionWith(Rect::null()), Rect(-2, 2, 3, 4) },
        { "integral rounds outwards", Rect(0.5, -0.5, 1.2, 1.2).integral(), Rect(0, -1, 2, 2) },
        { "integral of whole numbers", Rect(1, 2, 3, 4).integral(), Rect(1, 2, 3, 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(rectsNear(c.actual, c.expected));
    }
}

TEST(RectTest, ApplyingATransformGivesTheBoundingBox)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        Rect rect;
        AffineTransform transform;
        Rect expected;
    };
    // In a chained transform the last operation acts on the points first. The turned view spans
    // -25 to 25 by -50 to 50 after the rotation, and the translation then puts its corner at (175,
    // 50). In the other order the offset itself would be turned.
    const Case cases[] = {
        { "identity", Rect(1, 2, 3, 4), AffineTransform::identity(), Rect(1, 2, 3, 4) },
        { "translation", Rect(1, 2, 3, 4), AffineTransform::makeTranslation(10, 20), Rect(11, 22, 3, 4) },
        { "negative scale flips into a standard rect", Rect(0, 0, 10, 20), AffineTransform::makeScale(-1, 2),
            Rect(-10, 0, 10, 40) },
        { "quarter turn", Rect(0, 0, 10, 20), AffineTransform::makeRotation(pi / 2), Rect(-20, 0, 20, 10) },
        { "eighth turn widens", Rect(-1, -1, 2, 2), AffineTransform::makeRotation(pi / 4),
            Rect(-std::sqrt(2), -std::sqrt(2), 2 * std::sqrt(2), 2 * std::sqrt(2)) },
        { "null stays null", Rect::null(), AffineTransform::makeScale(2, 2), Rect::null() },
        // A 100x50 view at centre (200, 100) turned a quarter about its centre: its frame is 50x100 there.
        { "frame of a view turned about its centre", Rect(-50, -25, 100, 50),
            AffineTransform::makeTranslation(200, 100).rotated(pi / 2), Rect(175, 50, 50, 100) },
        // The same view scaled by 2 about a top-left anchor at (10, 10).
        { "frame of a view scaled about its corner", Rect(0, 0, 100, 50),
            AffineTransform::makeTranslation(10, 10).scaled(2, 2), Rect(10, 10, 200, 100) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is needed because pi / 2 and the square root of 2 are rounded, so turned
        // corners miss whole numbers slightly.
        EXPECT_TRUE(rectsNear(c.rect.applying(c.transform), c.expected, 1e-9));
    }
}

// The near edges belong to the rectangle and the far ones do not, so rectangles side by side never
// both claim a point on their shared edge.
TEST(RectTest, ContainmentIsHalfOpen)
{
    Rect rect(0, 0, 10, 10);
    EXPECT_TRUE(rect.contains(Point(0, 0)));
    EXPECT_TRUE(rect.contains(Point(9.99, 9.99)));
    EXPECT_FALSE(rect.contains(Point(10, 5)));
    EXPECT_FALSE(rect.contains(Point(5, 10)));
    EXPECT_FALSE(Rect::null().contains(Point(0, 0)));
    // Between rectangles the far edges may coincide, so a rectangle contains itself.
    EXPECT_TRUE(rect.contains(Rect(0, 0, 10, 10)));
    EXPECT_TRUE(rect.contains(Rect(2, 2, 3, 3)));
    EXPECT_FALSE(rect.contains(Rect(5, 5, 10, 1)));
    EXPECT_FALSE(rect.contains(Rect::null()));
    EXPECT_TRUE(rect.intersects(Rect(9, 9, 5, 5)));
    EXPECT_FALSE(rect.intersects(Rect(11, 0, 5, 5)));
}

// The near edges round down and the far ones up: 0.5 to 2.5 becomes 0 to 3, and 1.5 to 3.5 becomes
// 1 to 4.
TEST(RectTest, IntRectCoversPixels)
{
    EXPECT_EQ(IntRect::enclosing(Rect(0.5, 1.5, 2, 2)), IntRect(0, 1, 3, 3));
    EXPECT_EQ(IntRect::enclosing(Rect(-0.5, -0.5, 1, 1)), IntRect(-1, -1, 2, 2));
    EXPECT_EQ(IntRect::enclosing(Rect::null()), IntRect());
    EXPECT_EQ(IntRect(0, 0, 10, 10).intersection(IntRect(5, 5, 10, 10)), IntRect(5, 5, 5, 5));
    EXPECT_TRUE(IntRect(0, 0, 10, 10).intersection(IntRect(10, 0, 5, 5)).isEmpty());
    EXPECT_EQ(IntRect(0, 0, 1, 1).unionWith(IntRect(4, 4, 1, 1)), IntRect(0, 0, 5, 5));
    // An empty operand is ignored; counting its origin would stretch the result to (0, 0, 5, 5).
    EXPECT_EQ(IntRect().unionWith(IntRect(4, 4, 1, 1)), IntRect(4, 4, 1, 1));
}
