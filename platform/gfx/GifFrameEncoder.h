#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/GifStream.h"
#include "platform/gfx/GifWriter.h"

namespace gfx {

// Turns one upright frame into the bytes of a GIF frame (control extension, image descriptor with its own
// palette, compressed indices), ready to be placed in a GIF after its header. Stateless; frames can be
// encoded on several threads at once.
class GifFrameEncoder {
public:
    // Alpha below this becomes the transparent palette entry; the rest is drawn opaque.
    static constexpr uint8_t alphaThreshold = 128;

    static bool hasTransparentPixels(const Image&);
    static base::Expected<std::vector<uint8_t>> encode(
        const Image&, int delayCentiseconds, GifDisposal, const GifWriter::Options&);
};

} // namespace gfx
