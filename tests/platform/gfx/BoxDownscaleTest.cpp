/*
 * Checks boxDownscale, which shrinks a picture by averaging the source area under each destination
 * pixel. Small inputs have answers worked by hand, while larger random ones are compared with
 * exactAverage, a slow floating-point version of the same average. Both go through shrunk, which
 * allocates the destination and passes sizes and strides along. Pixels are premultiplied
 * throughout, so no colour channel may end up above its alpha, and rows may carry padding that
 * must be neither read into the average nor written.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/BoxDownscale.h"

using namespace gfx;

namespace {

// Pixels as bytes, four a pixel, rows `stride` bytes apart.
struct Bitmap {
    IntSize size;
    // Declared before bytes on purpose: members are initialised in this order, and the size of
    // bytes is computed from stride.
    std::size_t stride;
    std::vector<std::uint8_t> bytes;

    // The fill covers pixels and padding alike, so a test that wants the two to differ writes its
    // pixels afterwards.
    Bitmap(IntSize s, std::size_t padding = 0, std::uint8_t fill = 0)
        : size(s)
        , stride(std::size_t(s.width) * 4 + padding)
        , bytes(stride * std::size_t(s.height), fill)
    {
    }
    // Points to the first of the pixel's four bytes. Coordinates are not checked, so they must lie
    // inside size.
    std::uint8_t* at(int x, int y) { return bytes.data() + std::size_t(y) * stride + std::size_t(x) * 4; }
    const std::uint8_t* at(int x, int y) const { return bytes.data() + std::size_t(y) * stride + std::size_t(x) * 4; }
};

Bitmap shrunk(const Bitmap& source, IntSize to, std::size_t padding = 0, std::uint8_t fill = 0)
{
    Bitmap out(to, padding, fill);
    boxDownscale(source.bytes.data(), source.size, source.stride, out.bytes.data(), to, out.stride);
    return out;
}

// The exact area average of channel c at destination (x, y), in floating point.
double exactAverage(const Bitmap& source, IntSize to, int x, int y, int c)
{
    // Source pixels per destination pixel, usually not whole. From width 5 to 2 it is 2.5, so
    // destination 0 takes pixels 0 and 1 and half of pixel 2.
    double fx = double(source.size.width) / to.width, fy = double(source.size.height) / to.height;
    double sum = 0;
    // Rounding in the product can push the ceiling one past the end, so it is capped at the last
    // source row.
    int lastY = std::min(source.size.height, int(std::ceil((y + 1) * fy)));
    int lastX = std::min(source.size.width, int(std::ceil((x + 1) * fx)));
    for (int sy = int(y * fy); sy < lastY; ++sy) {
        // The part of this row that lies under the destination pixel, from 0 to 1. The outer max
        // turns a slightly negative overlap, left by rounding, into nothing.
        double coverY = std::max(0.0, std::min(sy + 1.0, (y + 1) * fy) - std::max(double(sy), y * fy));
        for (int sx = int(x * fx); sx < lastX; ++sx) {
            double coverX = std::max(0.0, std::min(sx + 1.0, (x + 1) * fx) - std::max(double(sx), x * fx));
            sum += coverX * coverY * source.at(sx, sy)[c];
        }
    }
    // The weights add up to the covered area, so dividing by it gives the mean. For 0, 100, 200,
    // 40, 80 shrunk to two pixels, the first is (0 + 100 + 0.5 * 200) / 2.5 = 80.
    return sum / (fx * fy);
}

// Random premultiplied pixels, a quarter of them fully transparent.
Bitmap noisy(IntSize size, unsigned seed)
{
    Bitmap bitmap(size);
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            std::uint8_t* p = bitmap.at(x, y);
            int alpha = random() % 4 == 0 ? 0 : int(random() % 256);
            // Each colour is drawn from 0 to alpha inclusive, which is what premultiplied means; a
            // transparent pixel gets zero colour.
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(alpha ? random() % unsigned(alpha + 1) : 0);
            p[3] = std::uint8_t(alpha);
        }
    }
    return bitmap;
}

} // namespace

TEST(BoxDownscaleTest, KnownPixelsAverageExactly)
{
    // Averages that fall halfway round up: 0 and 255 give 127.5, expected as 128. In the odd
    // height case the middle 50 is split, so the rows give (50 + 50 + 25) / 2.5 = 50 and (25 + 0 +
    // 250) / 2.5 = 110.
    struct Case {
        const char* name;
        IntSize from;
        std::vector<std::uint8_t> source; // one channel, repeated in all four
        IntSize to;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        { "2x of four pixels", { 2, 2 }, { 10, 20, 30, 40 }, { 1, 1 }, { 25 } },
        { "2x across, rows kept", { 4, 2 }, { 0, 255, 9, 11, 100, 50, 7, 7 }, { 2, 2 }, { 128, 10, 75, 7 } },
        { "3x of a block", { 3, 3 }, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 1 }, { 5 } },
        { "4x down a column", { 1, 8 }, { 0, 0, 0, 0, 40, 40, 80, 80 }, { 1, 2 }, { 0, 60 } },
        // 2.5x: the middle pixel is shared half and half.
        { "odd width: a pixel split between two", { 5, 1 }, { 0, 100, 200, 40, 80 }, { 2, 1 }, { 80, 88 } },
        { "odd height: the last row counts only in the last", { 1, 5 }, { 50, 50, 50, 0, 250 }, { 1, 2 }, { 50, 110 } },
        { "same size copies", { 2, 1 }, { 3, 250 }, { 2, 1 }, { 3, 250 } },
        { "to a single pixel", { 3, 1 }, { 255, 255, 0 }, { 1, 1 }, { 170 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap source(c.from);
        for (int y = 0; y < c.from.height; ++y) {
            for (int x = 0; x < c.from.width; ++x)
                std::fill_n(source.at(x, y), 4, c.source[std::size_t(y * c.from.width + x)]);
        }
        Bitmap out = shrunk(source, c.to);
        for (int y = 0; y < c.to.height; ++y) {
            for (int x = 0; x < c.to.width; ++x) {
                for (int channel = 0; channel < 4; ++channel)
                    EXPECT_EQ(out.at(x, y)[channel], c.expected[std::size_t(y * c.to.width + x)])
                        << "at " << x << "," << y << " channel " << channel;
            }
        }
    }
}

TEST(BoxDownscaleTest, TransparentPixelsAverageInPremultiplied)
{
    // Opaque red (premultiplied, blue green red alpha) beside fully transparent: half as strong, still pure red,
    // no dark fringe and no colour where nothing was.
    Bitmap source({ 4, 1 });
    const std::uint8_t red[4] = { 0, 0, 255, 255 };
    std::copy_n(red, 4, source.at(0, 0));
    std::copy_n(red, 4, source.at(1, 0));
    std::copy_n(red, 4, source.at(2, 0));
    // The fourth pixel was never written and is still all zeros. Averaged with red it gives 127.5,
    // rounded to 128, in red and alpha alike; equal values are what keep the colour pure.
    Bitmap out = shrunk(source, { 2, 1 });
    EXPECT_EQ(std::vector<std::uint8_t>(out.at(0, 0), out.at(0, 0) + 4), std::vector<std::uint8_t>({ 0, 0, 255, 255 }));
    EXPECT_EQ(std::vector<std::uint8_t>(out.at(1, 0), out.at(1, 0) + 4), std::vector<std::uint8_t>({ 0, 0, 128, 128 }));
}

TEST(BoxDownscaleTest, EveryPixelIsWithinALevelOfTheAreaAverageAndStaysPremultiplied)
{
    // The factors mix whole and fractional ones: 64 to 16 is exactly 4, 656 to 219 is just under
    // 3, and 97 to 23 is about 4.22. The last two cases shrink one direction only and keep the
    // other.
    struct Case {
        IntSize from;
        IntSize to;
    } cases[] = {
        { { 656, 656 }, { 300, 300 } }, // a featured GIF in a 100 pt cell at scale 3
        { { 656, 492 }, { 219, 164 } }, // 3x, proportions kept
        { { 64, 32 }, { 16, 8 } },
        { { 97, 61 }, { 23, 29 } }, // odd sizes, different factors each way
        { { 13, 7 }, { 1, 7 } },
        { { 9, 9 }, { 9, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString() + " to " + c.to.toString());
        Bitmap source = noisy(c.from, unsigned(c.from.width * 31 + c.to.width));
        Bitmap out = shrunk(source, c.to);
        int worst = 0, overAlpha = 0;
        for (int y = 0; y < c.to.height; ++y) {
            for (int x = 0; x < c.to.width; ++x) {
                const std::uint8_t* p = out.at(x, y);
                for (int channel = 0; channel < 4; ++channel) {
                    double exact = exactAverage(source, c.to, x, y, channel);
                    // The error is rounded up to whole levels, so 0.4 counts as 1 and 1.3 as 2.
                    // Taking off 1e-9 first keeps floating-point noise from turning an exact match
                    // into 1, or a difference of exactly 1 into 2.
                    worst = std::max(worst, int(std::ceil(std::abs(p[channel] - exact) - 1e-9)));
                }
                // Adds one for each pixel with at least one colour above its alpha, which separate
                // rounding of the channels could cause even when each is within a level.
                overAlpha += p[0] > p[3] || p[1] > p[3] || p[2] > p[3];
            }
        }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(overAlpha, 0);
    }
}

TEST(BoxDownscaleTest, RowsWithPaddingReadAndWriteOnlyThePixels)
{
    // The padding of the source is never averaged in, and the destination's is left as it was.
    Bitmap source({ 6, 4 }, 8, 0xff);
    // Only the pixels are overwritten, leaving 0xff in the 8 bytes after each row; averaging those
    // in would raise the results.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x)
            std::fill_n(source.at(x, y), 4, std::uint8_t(10 * (x + y)));
    }
    Bitmap out = shrunk(source, { 3, 2 }, 4, 0xab);
    // Each result covers a 2 by 2 block whose values are 0, 10, 10 and 20 above its first pixel,
    // hence the 10 added. At (2, 1) the block holds 60, 70, 70 and 80, which average to 70.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(out.at(x, y)[0], 10 * (2 * x + 2 * y) + 10) << x << "," << y;
        // Three pixels of four bytes end at byte 12, and the remaining 4 bytes of the 16-byte row
        // must still hold the fill.
        for (std::size_t pad = 12; pad < out.stride; ++pad)
            EXPECT_EQ(out.bytes[std::size_t(y) * out.stride + pad], 0xab);
    }
}
