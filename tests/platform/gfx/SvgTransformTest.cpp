/*
 * Checks parsing of SVG transform lists by their effect: each accepted text is applied to a point
 * and compared with the expected image, so the tests do not depend on how the transform is stored.
 * Malformed lists must give a Parse error.
 */
#include "platform/gfx/SvgTransform.h"

#include <gtest/gtest.h>

using namespace gfx;

TEST(SvgTransformTest, TransformListsMapPointsAsSvgDoes)
{
    struct Case {
        const char* text;
        Point from;
        Point to;
    };
    // An empty list is the identity. Matrix takes its values column by column: (1,1) maps to 1+3+5
    // = 9 and 2+4+6 = 12. Rotation about (10,10) moves (20,10), which is 10 to its right, to 10
    // below it.
    const Case cases[] = {
        { "", { 3, 4 }, { 3, 4 } },
        { "translate(10)", { 1, 1 }, { 11, 1 } },
        { "translate(10,20)", { 1, 1 }, { 11, 21 } },
        { "scale(2)", { 3, 4 }, { 6, 8 } },
        { "scale(2 -1)", { 3, 4 }, { 6, -4 } },
        // Positive angles turn clockwise on a y-down screen: +x goes to +y.
        { "rotate(90)", { 1, 0 }, { 0, 1 } },
        { "rotate(90 10 10)", { 20, 10 }, { 10, 20 } },
        { "skewX(45)", { 0, 1 }, { 1, 1 } },
        { "skewY(45)", { 1, 0 }, { 1, 1 } },
        { "matrix(1 2 3 4 5 6)", { 1, 1 }, { 9, 12 } },
        // The rightmost entry acts first: scale, then translate.
        { "translate(10,0) scale(2)", { 1, 1 }, { 12, 2 } },
        { "scale(2),translate(10,0)", { 1, 1 }, { 22, 2 } },
        { "  rotate( 180 ) \n translate(1 , 1)  ", { 0, 0 }, { -1, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto transform = parseSvgTransform(c.text);
        ASSERT_TRUE(transform.hasValue()) << transform.error().toString();
        Point p = transform.value().apply(c.from);
        EXPECT_NEAR(p.x, c.to.x, 1e-9);
        EXPECT_NEAR(p.y, c.to.y, 1e-9);
    }
}

TEST(SvgTransformTest, MalformedListsAreErrors)
{
    // Argument counts are strict: rotate takes one or three, matrix six.
    for (const char* text : { "rotate(1,2)", "foo(1)", "translate(", "scale()", "matrix(1 2 3 4 5)", "translate(1 2 3)",
             "translate(1) garbage", "(1)", "scale(1e999)", "translate(1,,2)" }) {
        SCOPED_TRACE(text);
        auto transform = parseSvgTransform(text);
        ASSERT_FALSE(transform.hasValue());
        EXPECT_EQ(transform.error().code, base::ErrorCode::Parse);
    }
}
