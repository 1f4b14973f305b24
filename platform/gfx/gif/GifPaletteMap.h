#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/gif/GifFramePlanner.h"
#include "platform/gfx/gif/GifWriter.h"

namespace gfx {

// A fixed palette of opaque colours that many frames are mapped to, for frames of a video whose colours stay
// alike from frame to frame: the quantiser makes it once from one frame's picture, and each frame after is
// mapped to it with a nearest-colour table filled as colours are met, with error diffusion. The entry after
// the last colour is transparent. Once made, any number of threads may map frames with it at once.
class GifPaletteMap {
public:
    // A palette for the opaque pixels of a snapped frame (GifFrameEncoder::snappedPixels), made from a sample
    // of them; fails when the quantiser cannot reach the options' minimum quality.
    static base::Expected<std::unique_ptr<GifPaletteMap>> quantise(
        const std::vector<uint32_t>& snapped, IntSize, const GifWriter::Options&);
    // At most 255 colours, straight RGBA words (red in the low byte); alpha is ignored.
    explicit GifPaletteMap(const std::vector<uint32_t>& colors);
    ~GifPaletteMap();
    GifPaletteMap(const GifPaletteMap&) = delete;
    GifPaletteMap& operator=(const GifPaletteMap&) = delete;

    // Red, green and blue of each entry, the transparent one included, padded with black to the power of two
    // entries a GIF colour table holds.
    const std::vector<uint8_t>& colorTable() const { return m_table; }
    int transparentIndex() const { return m_transparentIndex; }

    // The mean squared distance (summed over red, green and blue) from a sample of the opaque pixels to their
    // nearest entries: how well the palette fits the frame.
    double meanError(const std::vector<uint32_t>& rgba) const;
    // The frame's indices, dithered by `dithering` (0 none .. 1 full); transparent pixels take the transparent
    // entry. `indices` and `scratch` keep their storage from call to call.
    void remap(
        const GifFramePixels&, double dithering, std::vector<uint8_t>& indices, std::vector<int32_t>& scratch) const;

private:
    uint8_t nearest(int red, int green, int blue) const;

    std::vector<uint32_t> m_colors;
    std::vector<uint8_t> m_table;
    int m_transparentIndex { 0 };
    // The nearest entry of each colour cell (7 bits a channel) plus one; 0 until first asked.
    std::unique_ptr<std::atomic<uint16_t>[]> m_nearest;
};

} // namespace gfx
