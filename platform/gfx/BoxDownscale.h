#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/IntSize.h"

namespace gfx {

// Shrinks premultiplied 32-bit pixels to `to` (no side larger than in `from`, none empty) by averaging the area
// each destination pixel covers in the source, source pixels it covers in part weighing by the part covered.
// Every byte of a pixel is averaged alike, so any channel order works, and premultiplied colour never exceeds its
// alpha afterwards. Integer arithmetic, weights in 1/4096ths, with each destination pixel within a level of the
// exact average.
void boxDownscale(const std::uint8_t* source, IntSize from, std::size_t sourceBytesPerRow, std::uint8_t* destination,
    IntSize to, std::size_t destinationBytesPerRow);

} // namespace gfx
