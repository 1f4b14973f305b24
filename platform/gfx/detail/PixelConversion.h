#pragma once

#include <cstdint>

namespace gfx::detail {

// a * b / 255, rounded, for 8-bit values.
inline uint8_t multiplyAlpha(unsigned value, unsigned alpha)
{
    unsigned x = value * alpha + 128;
    return uint8_t((x + (x >> 8)) >> 8);
}

inline uint8_t unpremultiply(unsigned value, unsigned alpha)
{
    if (alpha == 0)
        return 0;
    unsigned result = (value * 255 + alpha / 2) / alpha;
    return uint8_t(result > 255 ? 255 : result);
}

inline uint32_t packARGB(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

// RGBA bytes to Cairo's premultiplied native-endian ARGB32.
void rgbaRowToARGB32(const uint8_t* source, uint32_t* destination, int width, bool sourcePremultiplied);
// Cairo ARGB32 to RGBA bytes, straight or premultiplied.
void argb32RowToRGBA(const uint32_t* source, uint8_t* destination, int width, bool straight);
// Premultiplies BGRA bytes in place (the byte order of ARGB32 on little-endian machines); returns whether
// any pixel was translucent.
bool premultiplyBGRARow(uint8_t* row, int width);

} // namespace gfx::detail
