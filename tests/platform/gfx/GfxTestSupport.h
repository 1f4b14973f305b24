/*
 * Comparisons with a tolerance for the gfx tests, made for use in EXPECT_TRUE. The point,
 * rectangle and transform versions pass their numbers one by one to `near` and, on failure, print
 * both values in full; pixels are compared as integers instead. `near` itself fails without a
 * message, so direct callers add the value they got.
 */
#pragma once

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Rect.h"

namespace gfx::testing {

// An absolute distance, not one relative to the values compared.
constexpr double kEpsilon = 1e-9;

inline ::testing::AssertionResult near(double a, double b, double tolerance)
{
    // Infinity minus infinity is not a number and fails the tolerance check, so equal infinities
    // are let through separately. A NaN on either side is near nothing, itself included.
    if (std::abs(a - b) <= tolerance || (std::isinf(a) && a == b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure();
}

inline ::testing::AssertionResult pointsNear(Point actual, Point expected, double tolerance = kEpsilon)
{
    if (near(actual.x, expected.x, tolerance) && near(actual.y, expected.y, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

inline ::testing::AssertionResult rectsNear(Rect actual, Rect expected, double tolerance = kEpsilon)
{
    // A null rectangle matches just another null one. Testing this first keeps its coordinates out
    // of the comparison below.
    if (actual.isNull() || expected.isNull()) {
        if (actual.isNull() == expected.isNull())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
    }
    if (near(actual.origin.x, expected.origin.x, tolerance) && near(actual.origin.y, expected.origin.y, tolerance)
        && near(actual.size.width, expected.size.width, tolerance)
        && near(actual.size.height, expected.size.height, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

inline ::testing::AssertionResult transformsNear(
    const AffineTransform& actual, const AffineTransform& expected, double tolerance = kEpsilon)
{
    if (near(actual.a, expected.a, tolerance) && near(actual.b, expected.b, tolerance)
        && near(actual.c, expected.c, tolerance) && near(actual.d, expected.d, tolerance)
        && near(actual.tx, expected.tx, tolerance) && near(actual.ty, expected.ty, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

// Channels within `tolerance` of each other (premultiplied 8-bit).
inline ::testing::AssertionResult pixelNear(Pixel actual, Pixel expected, int tolerance = 1)
{
    // Taking the channels as int keeps the difference signed: 0 - 255 is -255, not a wrapped byte.
    // At the default tolerance 127 matches 128, and 126 doesn't.
    auto close = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b)
        && close(actual.a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toString() << ", expected " << expected.toString();
}

} // namespace gfx::testing
