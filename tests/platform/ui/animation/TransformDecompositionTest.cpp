/*
 * Splits transforms into parts, puts them together again and blends between them, comparing whole
 * matrices within a tolerance. The round trip comes first, since interpolation and replacing the
 * rotation mean little if recompose cannot give back what decompose took apart.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/ui/animation/TransformDecomposition.h"

namespace ui {
namespace {

    constexpr double kDecompositionPi = std::numbers::pi;

    ::testing::AssertionResult transformsNear(
        const gfx::Transform3D& a, const gfx::Transform3D& b, double tolerance = 1e-9)
    {
        const double* x = &a.m11;
        const double* y = &b.m11;
        // Stops at the first entry that is off by more than the tolerance and reports its index, 0
        // to 15, beside both matrices.
        for (int i = 0; i < 16; ++i) {
            if (std::abs(x[i] - y[i]) > tolerance)
                return ::testing::AssertionFailure() << a.toString() << " differs from " << b.toString() << " at " << i;
        }
        return ::testing::AssertionSuccess();
    }

    TEST(TransformDecompositionTest, RecomposingGivesTheTransformBack)
    {
        gfx::Transform3D perspective;
        perspective.m34 = -1.0 / 500;
        struct Case {
            const char* name;
            gfx::Transform3D transform;
        };
        // Several rows are hard for reading a rotation out of a matrix. At 2.5 radians the trace
        // of the 3x3 part is 1 + 2cos(2.5), about -0.6, and at a half turn the matrix is
        // symmetric, so its off-diagonal differences no longer give the axis. The mirror has a
        // negative determinant, which no rotation can produce.
        const Case cases[] = {
            { "identity", {} },
            { "translation", gfx::Transform3D::makeTranslation(10, -20, 5) },
            { "scale", gfx::Transform3D::makeScale(2, 0.5, 1) },
            { "turn about z", gfx::Transform3D::makeRotation(0.7, 0, 0, 1) },
            { "turn past a half", gfx::Transform3D::makeRotation(2.5, 0, 0, 1) },
            { "turn about x", gfx::Transform3D::makeRotation(kDecompositionPi, 1, 0, 0) },
            { "turn about a diagonal", gfx::Transform3D::makeRotation(1.2, 0, 1, 1) },
            { "mirror", gfx::Transform3D::makeScale(-1, 1, 1) },
            { "shear", gfx::Transform3D::fromAffine({ 1, 0, 0.5, 1, 0, 0 }) },
            { "scale, turn and move", gfx::Transform3D::makeScale(3, 2, 1).rotated(0.4, 0, 0, 1).translated(7, 8, 0) },
            { "perspective turn", gfx::Transform3D::makeRotation(0.5, 0, 1, 0).concatenating(perspective) },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto parts = TransformDecomposition::decompose(c.transform);
            ASSERT_TRUE(parts.has_value());
            // The matrices are compared, not the parts, because different parts can describe the
            // same transform.
            EXPECT_TRUE(transformsNear(parts->recompose(), c.transform));
        }
        // A zero scale flattens the x axis, so its direction is lost and there is no rotation to
        // recover.
        EXPECT_FALSE(TransformDecomposition::decompose(gfx::Transform3D::makeScale(0, 1, 1)).has_value());
    }

    TEST(TransformDecompositionTest, InterpolationTurnsAboutTheAxisInsteadOfSquashing)
    {
        // Half way from a quarter turn to none is an eighth turn with the length kept.
        auto halfway = interpolateTransforms(gfx::Transform3D::makeRotation(kDecompositionPi / 2, 0, 0, 1), {}, 0.5);
        // Averaging the entries would give 0.5 where cos(pi/4) is 0.7071, shrinking the view
        // mid-turn.
        EXPECT_TRUE(transformsNear(halfway, gfx::Transform3D::makeRotation(kDecompositionPi / 4, 0, 0, 1)));
        // Half way from a half turn about x to identity is a quarter turn about x.
        auto flip = interpolateTransforms(gfx::Transform3D::makeRotation(kDecompositionPi, 1, 0, 0), {}, 0.5);
        // Here averaging the entries would be worse: y and z would go through (-1 + 1) / 2 = 0 and
        // vanish.
        EXPECT_TRUE(transformsNear(flip, gfx::Transform3D::makeRotation(kDecompositionPi / 2, 1, 0, 0)));
        // Scales and moves interpolate linearly alongside the turn.
        auto from = gfx::Transform3D::makeScale(1, 1, 1);
        // The move is 20 and not 3 x 20, so half way the scale is (1 + 3) / 2 = 2 and the move is
        // 10.
        auto to = gfx::Transform3D::makeScale(3, 3, 1).translated(0, 0, 0).concatenating(
            gfx::Transform3D::makeTranslation(20, 0, 0));
        EXPECT_TRUE(transformsNear(interpolateTransforms(from, to, 0.5),
            gfx::Transform3D::makeScale(2, 2, 1).concatenating(gfx::Transform3D::makeTranslation(10, 0, 0))));
    }

    TEST(TransformDecompositionTest, RotationComponentReadsAndReplaces)
    {
        auto parts = *TransformDecomposition::decompose(gfx::Transform3D::makeScale(2, 2, 1).rotated(0.3, 0, 0, 1));
        EXPECT_NEAR(parts.rotationZ(), 0.3, 1e-12);
        // Replaces the 0.3 turn instead of adding to it, which would give -0.8, and leaves the
        // scale of 2 alone.
        parts.setRotation(-1.1, 0, 0, 1);
        EXPECT_TRUE(transformsNear(parts.recompose(), gfx::Transform3D::makeScale(2, 2, 1).rotated(-1.1, 0, 0, 1)));
    }

} // namespace
} // namespace ui
