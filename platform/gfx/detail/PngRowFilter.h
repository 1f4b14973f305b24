#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx::detail {

// PNG's row filters, numbered as in the file.
enum class PngFilter : uint8_t {
    None = 0,
    Sub = 1,
    Up = 2,
    Average = 3,
    Paeth = 4,
};

// Both functions read `length` bytes of the row and of the row above, and also the `bytesPerPixel` bytes
// before each, which must be readable and zero: the left edge's neighbours.

// The filter whose output has the smallest sum of magnitudes (as signed bytes), the usual heuristic for
// deflate; the lowest-numbered one on a tie.
PngFilter choosePngFilter(const uint8_t* row, const uint8_t* above, size_t length, int bytesPerPixel);

// Writes the row filtered with `filter` to `out` (`length` bytes, without the filter byte); returns how
// many of them are zero.
size_t applyPngFilter(
    PngFilter filter, const uint8_t* row, const uint8_t* above, size_t length, int bytesPerPixel, uint8_t* out);

} // namespace gfx::detail
