#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/gif/GifFramePlanner.h"
#include "platform/gfx/gif/GifSharedPalette.h"
#include "platform/gfx/gif/GifStream.h"

namespace gfx {

// Turns one frame's palette indices into the bytes of a GIF frame (control extension, image descriptor, compressed
// indices), ready to be placed in a GIF after its header. Stateless; frames can be encoded on
// several threads at once.
class GifFrameEncoder {
public:
    // Alpha below this becomes the transparent palette entry; the rest is drawn opaque.
    static constexpr uint8_t alphaThreshold = 128;

    static bool hasTransparentPixels(const Image&);
    // Straight RGBA words (red in the low byte) of an upright frame with alpha snapped to 0 or 255; every
    // transparent pixel is 0, so equal words mean equal looks. The storage of `words` is reused: frames of one
    // size take no fresh buffer.
    static void snapPixels(const Image&, std::vector<uint32_t>& words);
    // The same from premultiplied ARGB32 rows `bytesPerRow` apart.
    static void snapPixels(const uint8_t* argb, size_t bytesPerRow, IntSize, std::vector<uint32_t>& words);
    static bool hasTransparentPixels(const std::vector<uint32_t>& snapped);

    // A frame of the file's shared palette (`transparentIndex` -1 for none), without a colour table of its own.
    static base::Expected<std::vector<uint8_t>> encode(
        const GifIndexedPixels&, int delayCentiseconds, int transparentIndex);
    // The same with a colour table of its own (red, green and blue of a power of two entries, at most 256).
    static base::Expected<std::vector<uint8_t>> encode(
        const GifIndexedPixels&, int delayCentiseconds, int transparentIndex, const std::vector<uint8_t>& rgbTable);
};

} // namespace gfx
