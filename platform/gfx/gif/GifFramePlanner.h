#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Error.h"
#include "platform/gfx/IntRect.h"
#include "platform/gfx/gif/GifStream.h"

namespace gfx {

// What one GIF frame draws: straight RGBA words (alpha 0 or 255) of its rectangle on the canvas, where alpha 0
// leaves the canvas as it is, and how the frame is disposed of before the next one.
struct GifFramePixels {
    IntRect rect;
    std::vector<uint32_t> rgba;
    GifDisposal disposal { GifDisposal::DoNotDispose };
};

// Why a frame whose pixels do not fill its rectangle is refused.
base::Error gifPixelsNotFilling();

// Turns whole frames into the smallest pieces a GIF player needs: each frame draws only the rectangle
// that changed, and leaves its unchanged pixels transparent there so the canvas shows through. With a
// tolerance, a pixel whose red, green and blue are each within it of the colour last drawn there counts as
// unchanged when it lies in a run of such pixels (a single one amid changed pixels is drawn), so the picture
// shown never strays further than the tolerance from the frames. Where a pixel
// must become transparent again, the frame before is disposed to the background over a rectangle that
// covers it. The first frame always covers the whole canvas, so a player that loops (with or without clearing
// first) starts from the same picture. Frames go in in display order; one thread at a time.
class GifFramePlanner {
public:
    explicit GifFramePlanner(IntSize canvasSize, int tolerance = 0);

    // `frame` and `next` are snapped canvas pixels (GifFrameEncoder::snappedPixels); `next` is the frame shown
    // after this one (the first again after the last), or null when it has no transparent pixel.
    GifFramePixels plan(const std::vector<uint32_t>& frame, const std::vector<uint32_t>* next);
    // The same into `planned`, whose pixel storage is reused: frame after frame takes no fresh buffer.
    void plan(const std::vector<uint32_t>& frame, const std::vector<uint32_t>* next, GifFramePixels& planned);

private:
    bool differs(uint32_t now, uint32_t shown) const;

    IntSize m_size;
    int m_tolerance { 0 };
    // The source colour each canvas pixel shows before the next frame (0 where transparent): the colour last
    // drawn there.
    std::vector<uint32_t> m_canvas;
    bool m_first { true };
};

} // namespace gfx
