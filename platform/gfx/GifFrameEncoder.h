#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/GifStream.h"
#include "platform/gfx/GifWriter.h"
#include "platform/gfx/IntRect.h"

namespace gfx {

// What one GIF frame draws: straight RGBA words (alpha 0 or 255) of its rectangle on the canvas, where alpha 0
// leaves the canvas as it is, and how the frame is disposed of before the next one.
struct GifFramePixels {
    IntRect rect;
    std::vector<uint32_t> rgba;
    GifDisposal disposal { GifDisposal::DoNotDispose };
};

// Turns whole frames into the smallest pieces a GIF player needs: each frame draws only the rectangle
// that changed, and leaves its unchanged pixels transparent there so the canvas shows through. Where a pixel
// must become transparent again, the frame before is disposed to the background over a rectangle that
// covers it. The first frame always covers the whole canvas, so a player that loops (with or without clearing
// first) starts from the same picture. Frames go in in display order; one thread at a time.
class GifFramePlanner {
public:
    explicit GifFramePlanner(IntSize canvasSize);

    // `frame` and `next` are snapped canvas pixels (GifFrameEncoder::snappedPixels); `next` is the frame shown
    // after this one (the first again after the last), or null when it has no transparent pixel.
    GifFramePixels plan(const std::vector<uint32_t>& frame, const std::vector<uint32_t>* next);

private:
    IntSize m_size;
    // The source colour each canvas pixel shows before the next frame (0 where transparent).
    std::vector<uint32_t> m_canvas;
    bool m_first { true };
};

// Turns one frame into the bytes of a GIF frame (control extension, image descriptor with its own palette,
// compressed indices), ready to be placed in a GIF after its header. Stateless; frames can be encoded on
// several threads at once.
class GifFrameEncoder {
public:
    // Alpha below this becomes the transparent palette entry; the rest is drawn opaque.
    static constexpr uint8_t alphaThreshold = 128;

    static bool hasTransparentPixels(const Image&);
    // Straight RGBA words (red in the low byte) of an upright frame with alpha snapped to 0 or 255; every
    // transparent pixel is 0, so equal words mean equal looks.
    static std::vector<uint32_t> snappedPixels(const Image&);
    static bool hasTransparentPixels(const std::vector<uint32_t>& snapped);

    // The whole frame, disposed as given.
    static base::Expected<std::vector<uint8_t>> encode(
        const Image&, int delayCentiseconds, GifDisposal, const GifWriter::Options&);
    // A planned frame.
    static base::Expected<std::vector<uint8_t>> encode(
        const GifFramePixels&, int delayCentiseconds, const GifWriter::Options&);
};

} // namespace gfx
