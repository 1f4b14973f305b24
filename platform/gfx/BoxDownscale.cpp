#include "platform/gfx/BoxDownscale.h"

#include <algorithm>
#include <vector>

namespace gfx {

namespace {

    // Both passes weigh by 2^12: 255 * 2^24 and the half for rounding still fit 32 bits.
    constexpr int kWeightBits = 12;
    constexpr std::uint32_t kWeightSum = 1u << kWeightBits;

    // The source pixels one destination pixel averages along one side, as weights summing to kWeightSum.
    struct Taps {
        int first { 0 };
        int count { 0 };
        std::size_t weights { 0 }; // into Axis::weights
    };

    struct Axis {
        std::vector<Taps> taps;
        std::vector<std::uint32_t> weights;
        int mostTaps { 0 };
    };

    // Destination pixel o covers [o * in, (o + 1) * in) in units of 1/out of a source pixel. Weights are the
    // rounded running total of the covered length, so they sum exactly to kWeightSum with no drift.
    Axis axis(int in, int out)
    {
        Axis axis;
        axis.taps.resize(std::size_t(out));
        for (int o = 0; o < out; ++o) {
            std::int64_t start = std::int64_t(o) * in;
            std::int64_t end = start + in;
            int first = int(start / out);
            int last = int((end - 1) / out);
            auto rounded = [&](std::int64_t covered) { return std::uint32_t((covered * kWeightSum + in / 2) / in); };
            Taps& taps = axis.taps[std::size_t(o)];
            taps.first = first;
            taps.count = last - first + 1;
            taps.weights = axis.weights.size();
            std::uint32_t given = 0;
            for (int i = first; i <= last; ++i) {
                std::int64_t coveredEnd = std::min<std::int64_t>(end, std::int64_t(i + 1) * out) - start;
                std::uint32_t upTo = rounded(coveredEnd);
                axis.weights.push_back(upTo - given);
                given = upTo;
            }
            axis.mostTaps = std::max(axis.mostTaps, taps.count);
        }
        return axis;
    }

} // namespace

void boxDownscale(const std::uint8_t* source, IntSize from, std::size_t sourceBytesPerRow, std::uint8_t* destination,
    IntSize to, std::size_t destinationBytesPerRow)
{
    Axis across = axis(from.width, to.width);
    Axis down = axis(from.height, to.height);
    const std::size_t rowBytes = std::size_t(from.width) * 4;
    // One destination row's source rows averaged, each byte times kWeightSum.
    std::vector<std::uint32_t> column(rowBytes);
    for (int y = 0; y < to.height; ++y) {
        const Taps& rows = down.taps[std::size_t(y)];
        const std::uint32_t* rowWeights = down.weights.data() + rows.weights;
        {
            const std::uint8_t* row = source + std::size_t(rows.first) * sourceBytesPerRow;
            std::uint32_t weight = rowWeights[0];
            std::uint32_t* out = column.data();
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = row[i] * weight;
        }
        for (int k = 1; k < rows.count; ++k) {
            const std::uint8_t* row = source + std::size_t(rows.first + k) * sourceBytesPerRow;
            std::uint32_t weight = rowWeights[k];
            std::uint32_t* out = column.data();
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] += row[i] * weight;
        }
        std::uint8_t* out = destination + std::size_t(y) * destinationBytesPerRow;
        for (int x = 0; x < to.width; ++x) {
            const Taps& pixels = across.taps[std::size_t(x)];
            const std::uint32_t* weights = across.weights.data() + pixels.weights;
            const std::uint32_t* in = column.data() + std::size_t(pixels.first) * 4;
            std::uint32_t sum[4] = {};
            for (int k = 0; k < pixels.count; ++k) {
                for (int c = 0; c < 4; ++c)
                    sum[c] += in[k * 4 + c] * weights[k];
            }
            // Both passes weigh by kWeightSum: round to the nearest level.
            constexpr std::uint32_t kHalf = 1u << (2 * kWeightBits - 1);
            for (int c = 0; c < 4; ++c)
                out[x * 4 + c] = std::uint8_t((sum[c] + kHalf) >> (2 * kWeightBits));
        }
    }
}

} // namespace gfx
