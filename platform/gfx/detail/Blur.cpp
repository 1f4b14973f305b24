/*
 * The blur picks three box radii for a sigma, then slides a window of each along the rows and down
 * the columns. gaussianBlurA8 sends rows from the image into a scratch buffer and columns from
 * there back into the image, so each round ends with the result in the caller's memory.
 * gaussianBlurReach sums the same radii, which keeps its answer in step with the blur.
 */
#include "platform/gfx/detail/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/gfx/detail/Parallel.h"

namespace gfx::detail {

namespace {

    // Radii of three box blurs whose succession has the variance of a Gaussian with this sigma.
    std::array<int, 3> boxRadiiForGaussian(double sigma)
    {
        constexpr int passes = 3;
        // A box of width w has variance (w * w - 1) / 12, so this is the width three equal boxes
        // would need; for sigma 2 it is sqrt(17), about 4.12.
        double idealWidth = std::sqrt(12 * sigma * sigma / passes + 1);
        // Only an odd width centres on a pixel, so the ideal is bracketed by neighbouring odd
        // widths: 4.12 gives 3 and 5.
        int lower = int(std::floor(idealWidth));
        if (lower % 2 == 0)
            --lower;
        int upper = lower + 2;
        double idealCount
            = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
        // For sigma 2, -24 / -16 = 1.5 rounds to two narrow boxes and one wide, so the radii are
        // 1, 1 and 2.
        int count = int(std::lround(idealCount));
        std::array<int, 3> radii {};
        for (int i = 0; i < passes; ++i)
            radii[i] = ((i < count ? lower : upper) - 1) / 2;
        return radii;
    }

    // The buffers must not overlap: in[x - radius] is read after out[x - radius] has been written.
    void boxBlurRows(const uint8_t* source, uint8_t* destination, int width, int height, int stride, int radius)
    {
        int window = 2 * radius + 1;
        parallelFor(height, width, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                const uint8_t* in = source + size_t(y) * stride;
                uint8_t* out = destination + size_t(y) * stride;
                unsigned sum = 0;
                for (int x = 0; x < std::min(radius, width); ++x)
                    sum += in[x];
                // Here `sum` lacks only the pixel entering on the right; the one leaving on the
                // left is taken off after the output.
                for (int x = 0; x < width; ++x) {
                    if (x + radius < width)
                        sum += in[x + radius];
                    out[x] = uint8_t((sum + window / 2) / window);
                    if (x - radius >= 0)
                        sum -= in[x - radius];
                }
            }
        });
    }

    void boxBlurColumns(const uint8_t* source, uint8_t* destination, int width, int height, int stride, int radius)
    {
        int window = 2 * radius + 1;
        // Bands of columns walked row by row keep memory access sequential.
        parallelFor(width, height, [&](int begin, int end) {
            int bandWidth = end - begin;
            // Each band owns its running sums, so bands share no written memory.
            std::vector<unsigned> sums(bandWidth, 0);
            for (int y = 0; y < std::min(radius, height); ++y) {
                const uint8_t* in = source + size_t(y) * stride + begin;
                for (int i = 0; i < bandWidth; ++i)
                    sums[i] += in[i];
            }
            for (int y = 0; y < height; ++y) {
                if (y + radius < height) {
                    const uint8_t* in = source + size_t(y + radius) * stride + begin;
                    for (int i = 0; i < bandWidth; ++i)
                        sums[i] += in[i];
                }
                uint8_t* out = destination + size_t(y) * stride + begin;
                for (int i = 0; i < bandWidth; ++i)
                    out[i] = uint8_t((sums[i] + window / 2) / window);
                if (y - radius >= 0) {
                    const uint8_t* old = source + size_t(y - radius) * stride + begin;
                    for (int i = 0; i < bandWidth; ++i)
                        sums[i] -= old[i];
                }
            }
        });
    }

} // namespace

void gaussianBlurA8(uint8_t* data, int width, int height, int stride, double sigma)
{
    if (!(sigma > 0) || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> scratch(size_t(stride) * height);
    for (int radius : boxRadiiForGaussian(sigma)) {
        // A small sigma such as 0.5 gives radii of 0, which would change nothing.
        if (radius <= 0)
            continue;
        boxBlurRows(data, scratch.data(), width, height, stride, radius);
        boxBlurColumns(scratch.data(), data, width, height, stride, radius);
    }
}

int gaussianBlurReach(double sigma)
{
    if (!(sigma > 0))
        return 0;
    int reach = 0;
    for (int radius : boxRadiiForGaussian(sigma))
        reach += std::max(0, radius);
    return reach;
}

} // namespace gfx::detail
