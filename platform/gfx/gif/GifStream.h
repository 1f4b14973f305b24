#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/IntRect.h"

namespace gfx {

enum class GifDisposal : uint8_t {
    Unspecified = 0,
    DoNotDispose = 1,
    RestoreToBackground = 2,
    RestoreToPrevious = 3,
};

// What the stream says about one image record, read without decoding its pixels.
struct GifFrameRecord {
    size_t offset { 0 }; // of the image separator, so the frame can be decoded again from here
    IntRect rect; // in canvas pixels, not clipped to the canvas
    bool interlaced { false };
    bool hasControlExtension { false };
    int delayCentiseconds { 0 };
    GifDisposal disposal { GifDisposal::Unspecified };
    std::optional<uint8_t> transparentIndex;
    size_t dataBytes { 0 }; // of compressed pixel data, sub-block lengths left out
};

struct GifStructure {
    IntSize canvasSize;
    std::optional<int> loopCount;
    std::vector<GifFrameRecord> frames;
};

// One frame's pixels as palette indices, clipped to the canvas.
struct GifIndexedFrame {
    IntRect rect; // the clipped rectangle the indices cover
    std::vector<uint8_t> indices; // rect.width * rect.height, row by row
    uint32_t palette[256] {}; // premultiplied ARGB32; 0 for the transparent index and unused entries
    bool opaque[256] {}; // false for the transparent index and for indices outside the colour table
};

// Reads GIF bytes with giflib straight from memory. Stateless; safe on any thread.
class GifStream {
public:
    static bool hasGifSignature(std::span<const uint8_t>);

    // Walks the records of the file. Frames whose data ends early are left out; a file with no complete
    // frame is an error, and so is a canvas over the image limits or out of proportion to the file's size
    // (refused before any pixel is allocated).
    static base::Expected<GifStructure> scan(std::span<const uint8_t>);

    // Decodes the pixels of one frame found by scan(). A frame larger than its data could ever fill is
    // refused before its pixels are allocated.
    static base::Expected<GifIndexedFrame> decodeFrame(
        std::span<const uint8_t>, const GifFrameRecord&, IntSize canvasSize);
};

} // namespace gfx
