#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

// GIF's variable-length LZW over palette indices: the image data of one frame, written as the format stores it
// (the minimum code size, the codes in sub-blocks of at most 255 bytes, the empty block that ends them).
// Stateless; any number of threads may compress at once.
class GifLzw {
public:
    // The smallest minimum code size that holds every index (at least 2, as the format asks).
    static int minimumCodeSize(std::span<const uint8_t> indices);
    // When the code table fills: clear it at once, or keep it while the strings it learnt keep paying.
    enum class FullTable { Clear, KeepWhilePaying };
    // Appends the compressed `indices` to `out`, the shorter of the two ways; every index must be below
    // 1 << minimumCodeSize.
    static void compress(std::span<const uint8_t> indices, int minimumCodeSize, std::vector<uint8_t>& out);
    // One way only.
    static void compress(std::span<const uint8_t> indices, int minimumCodeSize, FullTable, std::vector<uint8_t>& out);
};

} // namespace gfx
