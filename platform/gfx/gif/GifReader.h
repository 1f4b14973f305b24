#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Assert.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/base/Tally.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/gif/GifStream.h"

namespace gfx {

// The platform's image source over GIF data: frame count, frames composited as they are shown (disposal,
// transparency, interlacing), per-frame delays and the loop count. It keeps the bytes and decodes frames
// on demand onto one canvas, touching only each frame's rectangle, so a long animation never has all frames
// in memory. The image of the last frame shares the canvas's pixels; once its users let it go, the next
// frame is drawn on the same pixels, and only a frame image still held elsewhere costs a copy, made onto a
// canvas an earlier frame's users have let go where there is one. Shared by its users; any thread may call it and
// calls are serialised inside.
class GifReader {
public:
    // Fails for data that is not a GIF, a canvas that is empty, over the image limits or out of proportion to
    // the data, and files without one complete frame. A file cut short keeps the frames that arrived whole.
    static base::Expected<Ref<GifReader>> create(std::vector<uint8_t> bytes);
    static base::Expected<Ref<GifReader>> create(std::span<const uint8_t> bytes);

    GifReader(base::PassKey<GifReader>, std::vector<uint8_t> bytes, GifStructure);

    const std::vector<uint8_t>& data() const { return m_bytes; }
    IntSize canvasSize() const { return m_structure.canvasSize; }
    size_t frameCount() const { return m_structure.frames.size(); }
    // How often the animation repeats after the first play (0: for ever); none when the file has no
    // looping extension, which means it plays once.
    std::optional<int> loopCount() const { return m_structure.loopCount; }
    // Indexes below frameCount() only, as for the delay readers below.
    const GifFrameRecord& frameRecord(size_t index) const
    {
        VANTOR_ASSERT(index < m_structure.frames.size());
        return m_structure.frames[index];
    }

    // Frame `index` drawn over the frames before it on a canvas of canvasSize() pixels at scale 1. A frame
    // whose data is damaged is an error and draws nothing into the frames after it (nor disposes anything).
    base::Expected<Ref<Image>> frameAt(size_t index);
    // Lets the canvas go (a user that keeps every frame it needs has no more use for it); the next frameAt draws
    // the frames again from the first. Whether one is held now.
    void releaseCanvas();
    bool holdsCanvas() const;

    // The delay the frame states in seconds; none when it has no graphic control extension.
    std::optional<double> unclampedDelayTime(size_t index) const;
    // The stated delay as the platform reports it: delays of 0 and 0.01 s read as 0.1 s, as nearly every
    // player shows them that way.
    std::optional<double> delayTime(size_t index) const;
    // How long the frame is shown: 0.02 s when no delay is stated, 0.1 s for stated delays under 0.02 s,
    // otherwise the stated delay.
    double frameDuration(size_t index) const;
    static double frameDurationForDelay(std::optional<int> delayCentiseconds);

    // Canvases made afresh, for tests and benchmarks.
    static inline base::Tally canvasesMade;
    // Frames decoded from the data.
    static inline base::Tally framesDecoded;

    ~GifReader();
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

private:
    base::Expected<void> makeCanvasWritable();
    // A canvas of canvasSize() to draw on in place of one whose frame is still held: a retired one nobody holds
    // any more, else a new one. Its pixels are whatever it held.
    base::Expected<cairo_surface_t*> takeCanvas();
    void retireCanvas();
    base::Expected<void> resetCanvas();
    uint32_t* canvasRow(int y) const;
    void applyPendingDisposal();
    // Over a cleared area the frame writes its transparent pixels too (as 0), sparing the clear.
    void drawFrame(const GifIndexedFrame&, bool overCleared = false);
    // Whether the frame's place and settings allow it to paint every canvas pixel; coversCanvas tells once decoded.
    bool mayCoverCanvas(const GifFrameRecord&) const;
    bool coversCanvas(const GifIndexedFrame&) const;

    std::vector<uint8_t> m_bytes;
    GifStructure m_structure;

    mutable std::mutex m_mutex;
    // Premultiplied ARGB32 canvas, ready for frame m_nextFrame (earlier frames drawn and disposed). One
    // reference is ours; the last frame's image holds another while anyone uses it.
    cairo_surface_t* m_canvas { nullptr };
    // Canvases whose frames were still held when drawing moved on, each with a reference of ours: a player keeps
    // the frame on screen until the next one arrives, so the one before it is usually free again by then.
    std::vector<cairo_surface_t*> m_retired;
    size_t m_nextFrame { 0 };
    // The last frame drawn, shown until the next one: its disposal applies just before that one is drawn.
    std::optional<size_t> m_pendingDisposal;
    // What that frame covered before it was drawn, when it is to be restored.
    std::vector<uint32_t> m_saved;
    std::optional<size_t> m_cachedIndex;
    Ref<Image> m_cachedFrame;
};

} // namespace gfx
