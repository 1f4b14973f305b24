#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/Size.h"

namespace base {
class DispatchQueue;
}

namespace kit {

// An animated GIF as the app keeps it: the original bytes (written back into projects and exports as they
// came), a poster (the first frame) and the timing of its frames. Frames other than the poster are decoded
// only when asked for, through the GIF reader, which holds one canvas, on a serial queue of the image's own,
// never on the main thread. A view asks for frames at the pixel size it shows them (keptSize): each frame is
// decoded once and scaled down to it, so a GIF drawn large for a canvas costs a small cell only its own pixels.
// While views play the image at a size, all its frames at that size are kept when they fit the kept-frames
// budget of the image and the one of all images together, so a looping thumbnail decodes each frame once; a
// larger size is made a frame at a time on every pass, the next one ahead of time (prepareFrame). Shared by the
// views that show it; main thread only (the reader itself may be used from any thread).
class AnimatedImage {
public:
    // Bytes of decoded pixels one image may keep for all its frames at one size.
    static constexpr std::size_t kKeptFramesBudget = 6 * 1024 * 1024;
    // Bytes of decoded pixels all images together may keep.
    static constexpr std::size_t kAllKeptFramesBudget = 64 * 1024 * 1024;

    // Fails for data that is not a GIF with at least one whole frame.
    static base::Expected<Ref<AnimatedImage>> create(
        std::span<const std::uint8_t> data, std::size_t keptFramesBudget = kKeptFramesBudget);
    static base::Expected<Ref<AnimatedImage>> create(
        std::vector<std::uint8_t> data, std::size_t keptFramesBudget = kKeptFramesBudget);

    AnimatedImage(
        base::PassKey<AnimatedImage>, Ref<gfx::GifReader>, Ref<gfx::Image> poster, std::size_t keptFramesBudget);
    ~AnimatedImage();
    AnimatedImage(const AnimatedImage&) = delete;
    AnimatedImage& operator=(const AnimatedImage&) = delete;

    const std::vector<std::uint8_t>& data() const;
    const Ref<gfx::Image>& posterImage() const { return m_poster; }
    // In points, one pixel each.
    gfx::Size size() const;
    gfx::IntSize pixelSize() const;
    size_t frameCount() const;
    double frameDuration(size_t index) const;
    // One pass over every frame, in seconds.
    double duration() const { return m_duration; }
    // How often the animation repeats after the first pass; 0 (and a file without a loop count) for ever.
    int loopCount() const;
    gfx::GifReader& reader() const { return *m_reader; }

    // The pixel size frames are made at for a view that shows them `shownPixels` large: the image's own size
    // scaled down, keeping its proportions, just enough to cover that; never enlarged.
    gfx::IntSize keptSize(gfx::Size shownPixels) const;

    // Frame `index` as shown (composited over the frames before it), at the image's own size.
    base::Expected<Ref<gfx::Image>> frameAt(size_t index) const { return frameAt(index, pixelSize()); }
    // The same frame at `pixels` (a keptSize; the image's own size gives the decoded frame itself). Scaled frames
    // keep the image's size in points. Made on the image's queue unless kept or prepared; the main thread waits.
    base::Expected<Ref<gfx::Image>> frameAt(size_t index, gfx::IntSize pixels) const;
    // Starts making frame `index` at `pixels` on the image's queue, for frameAt to take when it falls due; only
    // for a size held by a player, and not for a frame already kept. One frame is prepared at a time per size.
    void prepareFrame(size_t index, gfx::IntSize pixels);

    // Whether all frames at the image's own size fit the image's kept-frames budget.
    bool keepsFrames() const { return keepsFrames(pixelSize()); }
    bool keepsFrames(gfx::IntSize pixels) const;
    // Players (views playing it on screen) hold the frames of the size they show; when the last player of a size
    // lets go, its frames are dropped.
    void holdFrames() { holdFrames(pixelSize()); }
    void holdFrames(gfx::IntSize pixels);
    void releaseFrames() { releaseFrames(pixelSize()); }
    void releaseFrames(gfx::IntSize pixels);
    // Decoded frames kept besides the poster, at every size or at one.
    size_t keptFrameCount() const;
    size_t keptFrameCount(gfx::IntSize pixels) const;
    // Bytes of the frames all images keep now.
    static std::size_t allKeptBytesForTesting();

private:
    struct PreparedFrame;
    // The frames made at one size while players hold it.
    struct Rendition {
        gfx::IntSize pixels;
        int holders { 0 };
        // The poster at this size (the poster itself at the image's own size).
        Ref<gfx::Image> poster;
        // One slot per frame when they fit the budgets (then counted in allKeptBytesForTesting), none otherwise.
        std::vector<Ref<gfx::Image>> kept;
        std::shared_ptr<PreparedFrame> prepared;
    };

    Rendition* rendition(gfx::IntSize pixels) const;
    // Every size held keeps all its frames: the reader's canvas, as large as the image, is then of no more use
    // until a size is held that does not.
    bool keepsEveryFrame() const;
    std::size_t bytesOfAllFrames(gfx::IntSize pixels) const;
    void dropKept(Rendition&);

    Ref<gfx::GifReader> m_reader;
    Ref<gfx::Image> m_poster;
    Ref<base::DispatchQueue> m_queue;
    std::size_t m_keptFramesBudget;
    // Tasks queued or running, which the image waits for when it goes.
    std::shared_ptr<std::atomic<int>> m_tasksInFlight;
    double m_duration { 0 };
    mutable std::vector<std::unique_ptr<Rendition>> m_renditions;
};

} // namespace kit
