#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/IntSize.h"

namespace gfx {

// Shrinks premultiplied 32-bit pixels to `to` (no side larger than in `from`, none empty) by averaging the area
// each destination pixel covers in the source, source pixels it covers in part weighing by the part covered.
// Every byte of a pixel is averaged alike, so any channel order works, and premultiplied colour never exceeds its
// alpha afterwards. Integer arithmetic, weights in 1/4096ths, with each destination pixel within a level of the
// exact average.
void boxDownscale(const std::uint8_t* source, IntSize from, std::size_t sourceBytesPerRow, std::uint8_t* destination,
    IntSize to, std::size_t destinationBytesPerRow);

// The same averaging fed one source row at a time, top to bottom, so that a decoder never holds more than a row of
// the picture it shrinks: each destination row is written as soon as its last source row is given, the same bytes
// boxDownscale writes. Allocates only when made.
class BoxDownscaler {
public:
    BoxDownscaler(IntSize from, IntSize to, std::uint8_t* destination, std::size_t destinationBytesPerRow);
    // The next source row (from.width pixels); rows past the last are ignored.
    void addRow(const std::uint8_t* row);

private:
    struct Taps {
        int first { 0 };
        int count { 0 };
        std::size_t weights { 0 }; // into Axis::weights
    };
    struct Axis {
        std::vector<Taps> taps;
        std::vector<std::uint32_t> weights;
    };
    static Axis axis(int in, int out);
    void finishRow(int y, const std::uint32_t* column);

    IntSize m_from;
    IntSize m_to;
    std::uint8_t* m_destination;
    std::size_t m_destinationBytesPerRow;
    Axis m_across;
    Axis m_down;
    // The sums of the destination row being made and of the next, which a source row may share.
    std::vector<std::uint32_t> m_columns[2];
    int m_nextSourceRow { 0 };
    int m_nextRow { 0 };
};

} // namespace gfx
