/*
 * Runs the renderer's rectangle helpers on ordinary, limit-sized and overflowing input and
 * compares each result with a rectangle written out by hand. Each table row pairs a deferred call
 * with its answer, and one loop makes the calls and compares. The rows share no state, so their
 * order does not matter.
 */
#include <climits>
#include <functional>

#include <gtest/gtest.h>

#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/IntRect.h"
#include "platform/ui/render/RenderGeometry.h"

namespace ui::testing {
namespace {

    constexpr int kLimit = gfx::kPixelLimit;
    // As a double this literal rounds to 2^63, one more than the largest signed 64-bit integer, so
    // a helper has to clamp it before converting it to an integer.
    constexpr double kHuge = 9223372036854775807.0;

    // A document may declare any size; the pixels the renderer reckons with it stay within the pixel limit, and the
    // sums it makes with them (edges, intersections) never overflow.
    TEST(RenderGeometryTest, PixelHelpersHoldExtremeRectanglesWithinTheLimit)
    {
        struct Case {
            const char* name;
            // Held as a callable so that the helper runs inside the loop, under its row's trace,
            // and not while the table is built.
            std::function<gfx::IntRect()> pixels;
            gfx::IntRect expected;
        };
        const Case cases[] = {
            { "an ordinary rectangle gains its edges",
                [] {
                    return render::withEdgePixels({ 10, 20, 30, 40 });
                },
                { 8, 18, 34, 44 } },
            { "as wide as an int holds",
                [] {
                    return render::withEdgePixels({ -(INT_MAX / 2), 0, INT_MAX - 1, 8 });
                },
                { -kLimit, -2, 2 * kLimit, 12 } },
            { "at the limit",
                [] {
                    return render::withEdgePixels({ -kLimit, 0, 2 * kLimit, 10 });
                },
                { -kLimit, -2, 2 * kLimit, 14 } },
            { "wholly past the limit",
                [] {
                    return render::withEdgePixels({ INT_MAX - 1, INT_MAX - 1, 1, 1 });
                },
                { kLimit, kLimit, 0, 0 } },
            { "a huge size reached at screen scale",
                [] {
                    return render::reachedPixels({ 0, 0, kHuge, kHuge }, gfx::AffineTransform::makeScale(3, 3));
                },
                { -2, -2, kLimit + 2, kLimit + 2 } },
            { "a rectangle at a huge position is nowhere",
                [] {
                    // A double this large cannot take up the added 20, so the left and right edges
                    // come out as the same number.
                    return render::reachedPixels({ -kHuge, 10, 20, 20 }, gfx::AffineTransform {});
                },
                {} },
            { "enclosing a huge size",
                [] {
                    // The right and bottom edges are -kHuge + kHuge = 0, so the answer runs from
                    // -kLimit to 0.
                    return gfx::IntRect::enclosing({ -kHuge, -kHuge, kHuge, kHuge });
                },
                { -kLimit, -kLimit, kLimit, kLimit } },
            { "no whole pixels in a huge rectangle",
                [] {
                    return render::innerPixels({ 0, 0, kHuge, kHuge });
                },
                {} },
            { "meeting a rectangle whose right side is past int's end",
                [] {
                    // The right edge, 1 + INT_MAX, would overflow an int. The overlap runs from 1
                    // to 100, hence 99 wide.
                    return gfx::IntRect { 1, 1, INT_MAX, INT_MAX }.intersection({ 0, 0, 100, 100 });
                },
                { 1, 1, 99, 99 } },
            { "joining rectangles at both ends of int",
                [] {
                    // The span from INT_MIN to INT_MAX is 2^32 - 1, too wide for an int, so the
                    // expected width stops at INT_MAX.
                    return gfx::IntRect { INT_MIN, 0, 10, 10 }.unionWith({ INT_MAX - 10, 0, 10, 10 });
                },
                { INT_MIN, 0, INT_MAX, 10 } },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            EXPECT_EQ(testCase.pixels(), testCase.expected) << testCase.pixels().toString();
        }
    }

} // namespace
} // namespace ui::testing
