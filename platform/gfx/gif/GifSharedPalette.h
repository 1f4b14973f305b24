#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/gif/GifFramePlanner.h"
#include "platform/gfx/gif/GifWriter.h"

namespace gfx {

class GifPaletteMap;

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
    std::unique_ptr<GifPaletteMap> m_map;
    int m_transparentIndex { -1 };
};

} // namespace gfx
