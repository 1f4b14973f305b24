#pragma once

#include <cstdint>
#include <memory>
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

// A frame as indices into a palette shared by the whole file.
struct GifIndexedPixels {
    IntRect rect;
    std::vector<uint8_t> indices;
    GifDisposal disposal { GifDisposal::DoNotDispose };
};

// One palette for every frame of a GIF, made from the colours the planned frames draw (each frame's changed
// pixels), so the file carries one colour table and the quantiser runs once instead of once per frame. Colours
// are counted, then the palette is made once, then frames are remapped to it. addColors and makePalette are
// for one thread at a time; once the palette is made, remap may run on several threads at once.
class GifSharedPalette {
public:
    static base::Expected<std::unique_ptr<GifSharedPalette>> create(const GifWriter::Options&);
    ~GifSharedPalette();
    GifSharedPalette(const GifSharedPalette&) = delete;
    GifSharedPalette& operator=(const GifSharedPalette&) = delete;

    // Counts the colours of a batch of planned frames, the frames in parallel on the pool.
    base::Expected<void> addColors(const std::vector<GifFramePixels>&);
    // Fails when the colours cannot reach the minimum quality.
    base::Expected<void> makePalette();
    // Dithered indices of the frame's pixels, after makePalette().
    base::Expected<GifIndexedPixels> remap(const GifFramePixels&);

    // Red, green, blue and alpha of each entry.
    const std::vector<uint8_t>& colorTable() const { return m_colorTable; }
    // The entry unchanged and transparent pixels use, or -1 when no frame has any.
    int transparentIndex() const { return m_transparentIndex; }

private:
    struct Quantiser;
    explicit GifSharedPalette(std::unique_ptr<Quantiser>, const GifWriter::Options&);

    std::unique_ptr<Quantiser> m_quantiser;
    GifWriter::Options m_options;
    std::vector<uint8_t> m_colorTable;
    std::vector<uint8_t> m_indexMap;
    int m_transparentIndex { -1 };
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
    // A planned frame, with its own palette.
    static base::Expected<std::vector<uint8_t>> encode(
        const GifFramePixels&, int delayCentiseconds, const GifWriter::Options&);
    // A frame of the file's shared palette (`transparentIndex` -1 for none), without a colour table of its own.
    static base::Expected<std::vector<uint8_t>> encode(
        const GifIndexedPixels&, int delayCentiseconds, int transparentIndex);
};

} // namespace gfx
