/*
 * Checks how 2D and 3D transforms compose, invert and project, by pushing known points through
 * them and comparing with worked positions or with a second way of building the same transform.
 * The 2D tests settle the order first: a modifier such as rotated acts on the point before the
 * transform it is called on, while concatenating adds a step after it. The 3D tests build on that,
 * reducing a 3D transform to the plane with affine() or apply(). Results that pick up rounding are
 * compared through pointsNear and transformsNear, and exact equality is kept for plain values.
 */
#include "platform/gfx/AffineTransform.h"

#include <numbers>

#include <gtest/gtest.h>

#include "platform/gfx/Transform3D.h"
#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;
using gfx::testing::pointsNear;
using gfx::testing::transformsNear;

namespace {
constexpr double pi = std::numbers::pi;
}

TEST(AffineTransformTest, StepsAddedByTheModifiersActBeforeTheTransform)
{
    struct Case {
        const char* name;
        AffineTransform transform;
        Point input;
        Point expected;
    };
    // The order shows in the numbers. For the scale translated by 5, (1, 1) moves to (6, 1) and
    // then doubles to (12, 2); scaling first would give (7, 2).
    const Case cases[] = {
        // Rotate (1, 0) to (0, 1) first, then move by 10 in x.
        { "translation rotated", AffineTransform::makeTranslation(10, 0).rotated(pi / 2), { 1, 0 }, { 10, 1 } },
        // Move first, then rotate the moved point.
        { "translation concatenating a rotation",
            AffineTransform::makeTranslation(10, 0).concatenating(AffineTransform::makeRotation(pi / 2)), { 1, 0 },
            { 0, 11 } },
        // Scale first, then rotate: the scaled x axis turns to y.
        { "rotation scaled", AffineTransform::makeRotation(pi / 2).scaled(2, 3), { 1, 1 }, { -3, 2 } },
        { "scale translated", AffineTransform::makeScale(2, 2).translated(5, 0), { 1, 1 }, { 12, 2 } },
        { "positive angles turn clockwise on a y-down screen", AffineTransform::makeRotation(pi / 2), { 1, 0 },
            { 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(pointsNear(c.transform.apply(c.input), c.expected));
        EXPECT_TRUE(pointsNear(c.input.applying(c.transform), c.expected));
    }
}

TEST(AffineTransformTest, ModifiersEqualConcatenationInFront)
{
    // Uneven values in every slot make the order matter. Put behind t, translated(3, 4) would only
    // turn the offset (7, -4) into (10, 0); in front, the step of (3, 4) goes through t's scaling
    // and turning first.
    AffineTransform t { 1.5, 0.2, -0.3, 0.8, 7, -4 };
    EXPECT_TRUE(transformsNear(t.rotated(0.3), AffineTransform::makeRotation(0.3).concatenating(t)));
    EXPECT_TRUE(transformsNear(t.scaled(2, -1), AffineTransform::makeScale(2, -1).concatenating(t)));
    EXPECT_TRUE(transformsNear(t.translated(3, 4), AffineTransform::makeTranslation(3, 4).concatenating(t)));
}

TEST(AffineTransformTest, InversionUndoesTheTransform)
{
    const AffineTransform transforms[] = {
        AffineTransform::identity(),
        AffineTransform::makeTranslation(3, -7),
        AffineTransform::makeScale(2, 0.5).rotated(1.1).translated(10, 20),
        { 1.5, 0.2, -0.3, 0.8, 7, -4 },
    };
    for (const AffineTransform& t : transforms) {
        SCOPED_TRACE(t.toString());
        std::optional<AffineTransform> inverse = t.inverted();
        // Must stop here on failure, because the next lines dereference the optional.
        ASSERT_TRUE(inverse.has_value());
        EXPECT_TRUE(transformsNear(t.concatenating(*inverse), AffineTransform::identity(), 1e-12));
        EXPECT_TRUE(pointsNear(inverse->apply(t.apply({ 5, -3 })), { 5, -3 }, 1e-12));
    }
    EXPECT_FALSE(AffineTransform::makeScale(0, 1).inverted().has_value());
    // The determinant is 1 * 4 - 2 * 2 = 0: the plane collapses onto a line, so no inverse exists
    // even though no entry is zero in the 2 by 2 part.
    EXPECT_FALSE((AffineTransform { 1, 2, 2, 4, 0, 0 }).inverted().has_value());
    EXPECT_FALSE((AffineTransform { NAN, 0, 0, 1, 0, 0 }).inverted().has_value());
}

TEST(AffineTransformTest, SizesIgnoreTheTranslation)
{
    // A size is an extent without a position, so the scale turns 1 by 1 into 2 by 3 and the move
    // by 100 must not show.
    AffineTransform t = AffineTransform::makeTranslation(100, 100).scaled(2, 3);
    EXPECT_EQ(t.applyToSize(Size(1, 1)), Size(2, 3));
    EXPECT_EQ(Size(1, 1).applying(t), Size(2, 3));
    EXPECT_TRUE(AffineTransform().isIdentity());
    EXPECT_FALSE(t.isIdentity());
}

TEST(Transform3DTest, RotationAboutZMatchesTheAffineRotation)
{
    Transform3D rotation = Transform3D::makeRotation(0.7, 0, 0, 1);
    EXPECT_TRUE(rotation.isAffine());
    EXPECT_TRUE(transformsNear(rotation.affine(), AffineTransform::makeRotation(0.7), 1e-12));
    // The same chain is built in 3D and in 2D, so this also holds the 3D modifiers to the order of
    // the 2D ones.
    Transform3D composed = Transform3D::makeTranslation(5, 6, 0).rotated(0.7, 0, 0, 1).scaled(2, 3, 1);
    AffineTransform expected = AffineTransform::makeTranslation(5, 6).rotated(0.7).scaled(2, 3);
    EXPECT_TRUE(composed.isAffine());
    EXPECT_TRUE(transformsNear(composed.affine(), expected, 1e-12));
    EXPECT_EQ(Transform3D::fromAffine(expected).affine(), expected);
}

TEST(Transform3DTest, TiltsProjectOrthographically)
{
    // A half turn about the x axis mirrors y; a third of that foreshortens y by cos.
    Transform3D flip = Transform3D::makeRotation(pi, 1, 0, 0);
    // Leaving the plane is what counts: the half turn flips depth as well as y, so the transform
    // is not affine although flat points only look mirrored.
    EXPECT_FALSE(flip.isAffine());
    EXPECT_TRUE(pointsNear(flip.apply({ 2, 3 }), { 2, -3 }, 1e-12));
    // cos(pi / 3) is 0.5, so y goes from 3 to 1.5. affine() has to keep that shortening while
    // dropping the depth.
    Transform3D tilt = Transform3D::makeRotation(pi / 3, 1, 0, 0);
    EXPECT_TRUE(pointsNear(tilt.affine().apply({ 2, 3 }), { 2, 1.5 }, 1e-12));
    // About the y axis, x shrinks the same way.
    EXPECT_TRUE(pointsNear(Transform3D::makeRotation(pi / 3, 0, 1, 0).apply({ 4, 1 }), { 2, 1 }, 1e-12));
    // An axis of length zero gives no direction to turn about, and the result is the identity
    // rather than a matrix of NaN.
    EXPECT_TRUE(Transform3D::makeRotation(1, 0, 0, 0).isIdentity());
}

TEST(Transform3DTest, PerspectiveDividesByDepth)
{
    // A point pushed away from the viewer (negative z) by a rotation appears closer to the centre.
    Transform3D perspective;
    perspective.m34 = -1.0 / 500;
    // The rotation has to come first, since it gives the points the depth that the perspective
    // divides by. For x = 100 depth is about -70.7, the divisor 1 + 70.7 / 500 = 1.14 and the
    // result about 62; for x = -100 the divisor is 0.86 and the result about -82.
    Transform3D turned = Transform3D::makeRotation(pi / 4, 0, 1, 0).concatenating(perspective);
    EXPECT_FALSE(turned.isAffine());
    Point right = turned.apply({ 100, 0 });
    Point left = turned.apply({ -100, 0 });
    // Rotation about y by +45° moves +x away (z < 0) and -x towards the viewer.
    EXPECT_LT(std::abs(right.x), std::abs(left.x));
    // Points at depth zero are divided by 1, so perspective alone leaves them in place.
    EXPECT_TRUE(pointsNear(perspective.apply({ 10, 20 }), { 10, 20 }));
}
