#include "platform/gfx/BoxDownscale.h"

#include <algorithm>

namespace gfx {

namespace {

    // Both passes weigh by 2^12: 255 * 2^24 and the half for rounding still fit 32 bits.
    constexpr int kWeightBits = 12;
    constexpr std::uint32_t kWeightSum = 1u << kWeightBits;

} // namespace

// Destination pixel o covers [o * in, (o + 1) * in) in units of 1/out of a source pixel. Weights are the rounded
// running total of the covered length, so they sum exactly to kWeightSum with no drift.
BoxDownscaler::Axis BoxDownscaler::axis(int in, int out)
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
    }
    return axis;
}

BoxDownscaler::BoxDownscaler(IntSize from, IntSize to, std::uint8_t* destination, std::size_t destinationBytesPerRow)
    : m_from(from)
    , m_to(to)
    , m_destination(destination)
    , m_destinationBytesPerRow(destinationBytesPerRow)
    , m_across(axis(from.width, to.width))
    , m_down(axis(from.height, to.height))
{
    for (auto& column : m_columns)
        column.resize(std::size_t(from.width) * 4);
}

void BoxDownscaler::addRow(const std::uint8_t* row)
{
    int source = m_nextSourceRow++;
    const std::size_t rowBytes = std::size_t(m_from.width) * 4;
    // A source row lies in at most two destination rows: the one being made and, at their border, the next.
    for (int y = m_nextRow; y < m_to.height && y <= m_nextRow + 1; ++y) {
        const Taps& rows = m_down.taps[std::size_t(y)];
        if (source < rows.first || source >= rows.first + rows.count)
            continue;
        std::uint32_t weight = m_down.weights[rows.weights + std::size_t(source - rows.first)];
        std::uint32_t* out = m_columns[y % 2].data();
        if (source == rows.first) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = row[i] * weight;
        } else {
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] += row[i] * weight;
        }
        if (source == rows.first + rows.count - 1) {
            finishRow(y, out);
            m_nextRow = y + 1;
        }
    }
}

void BoxDownscaler::finishRow(int y, const std::uint32_t* column)
{
    std::uint8_t* out = m_destination + std::size_t(y) * m_destinationBytesPerRow;
    for (int x = 0; x < m_to.width; ++x) {
        const Taps& pixels = m_across.taps[std::size_t(x)];
        const std::uint32_t* weights = m_across.weights.data() + pixels.weights;
        const std::uint32_t* in = column + std::size_t(pixels.first) * 4;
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

void boxDownscale(const std::uint8_t* source, IntSize from, std::size_t sourceBytesPerRow, std::uint8_t* destination,
    IntSize to, std::size_t destinationBytesPerRow)
{
    BoxDownscaler downscaler(from, to, destination, destinationBytesPerRow);
    for (int y = 0; y < from.height; ++y)
        downscaler.addRow(source + std::size_t(y) * sourceBytesPerRow);
}

} // namespace gfx
