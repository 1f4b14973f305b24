/*
 * Pixel rows are converted one at a time between byte order and packed 32-bit ARGB, multiplying or
 * dividing colour by alpha as the two sides require. Callers supply the row pointers and a width
 * in pixels, four bytes each.
 */
#include "platform/gfx/detail/PixelConversion.h"

#include <cstring>

namespace gfx::detail {

void rgbaRowToARGB32(const uint8_t* source, uint32_t* destination, int width, bool sourcePremultiplied)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = source + 4 * x;
        unsigned a = p[3];
        // At alpha 255 straight and premultiplied colour are equal, so opaque pixels skip the
        // multiplication and the clamp leaves them unchanged.
        if (sourcePremultiplied || a == 255) {
            // Premultiplied input may hold colour above alpha; clamp so the pixel stays valid.
            unsigned r = p[0] > a ? a : p[0], g = p[1] > a ? a : p[1], b = p[2] > a ? a : p[2];
            destination[x] = packARGB(a, r, g, b);
        } else {
            destination[x] = packARGB(a, multiplyAlpha(p[0], a), multiplyAlpha(p[1], a), multiplyAlpha(p[2], a));
        }
    }
}

void argb32RowToRGBA(const uint32_t* source, uint8_t* destination, int width, bool straight)
{
    for (int x = 0; x < width; ++x) {
        uint32_t pixel = source[x];
        unsigned a = pixel >> 24, r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        uint8_t* p = destination + 4 * x;
        // Alpha 0 goes through unpremultiply as well; only opaque pixels bypass it.
        if (straight && a != 255) {
            r = unpremultiply(r, a);
            g = unpremultiply(g, a);
            b = unpremultiply(b, a);
        }
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        p[3] = uint8_t(a);
    }
}

// Works in place, so a second call on the same row would darken translucent pixels again. Returns
// true if at least one alpha was below 255.
bool premultiplyBGRARow(uint8_t* row, int width)
{
    bool translucent = false;
    for (int x = 0; x < width; ++x) {
        uint8_t* p = row + 4 * x;
        unsigned a = p[3];
        if (a == 255)
            continue;
        translucent = true;
        p[0] = multiplyAlpha(p[0], a);
        p[1] = multiplyAlpha(p[1], a);
        p[2] = multiplyAlpha(p[2], a);
    }
    return translucent;
}

} // namespace gfx::detail
