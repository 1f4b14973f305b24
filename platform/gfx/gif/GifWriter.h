#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/gif/GifDelayRounder.h"

namespace gfx {

// Stands for the platform's GIF image destination: collects frames with their delays and writes an
// animated GIF with one 256-colour palette made from all the frames' colours. After the first, a frame
// holds only the rectangle that changed, its unchanged pixels left transparent over what the frames
// before drew.
// Partly transparent pixels become fully transparent (below half alpha) or opaque, as GIF has one
// transparent palette entry. Encoding quantises the frames in parallel and writes them in order. One owner; not for use
// from two threads at once.
class GifWriter {
public:
    struct Options {
        // 0..100. Encoding fails when a frame cannot reach minimumQuality; maximumQuality caps effort.
        int minimumQuality { 0 };
        int maximumQuality { 100 };
        // 1 (slowest, best palette) .. 10 (fastest).
        int speed { 4 };
        // 0 (none) .. 1 (full error diffusion).
        double dithering { 1.0 };
    };

    GifWriter();
    explicit GifWriter(Options);
    ~GifWriter();

    // All frames must have the pixel size of the first (as shown upright), at most 65535 a side. The
    // delay is in seconds and is stored in whole centiseconds, each frame's rounding carried into the next
    // (GifDelayRounder), so the animation lasts what the delays add up to.
    base::Expected<void> addFrame(const Ref<Image>&, double delay);
    // How often the animation repeats after the first play; 0 (the default) repeats for ever. Clamped to
    // 0..65535, what the file can hold.
    void setLoopCount(int);

    size_t frameCount() const { return m_frames.size(); }
    IntSize canvasSize() const { return m_canvasSize; }

    base::Expected<std::vector<uint8_t>> encode() const;
    base::Expected<void> writeToFile(const std::string& path) const;

private:
    struct Frame {
        Ref<Image> image;
        int delayCentiseconds { 0 };
    };

    Options m_options;
    std::vector<Frame> m_frames;
    IntSize m_canvasSize;
    GifDelayRounder m_delays;
    int m_loopCount { 0 };
};

} // namespace gfx
