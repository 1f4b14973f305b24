#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Size.h"

namespace kit {

// An animated GIF as the app keeps it: the original bytes (written back into projects and exports as they
// came), a poster (the first frame) and the timing of its frames. Frames other than the poster are decoded
// only when asked for, through the GIF reader, which holds one canvas. A small animation (all its frames
// within the kept-frames budget) keeps each frame once decoded while someone plays it, so a looping
// thumbnail decodes each frame once; a larger one is decoded a frame at a time on every pass. Shared by the
// views that show it; main thread only (the reader itself may be used from any thread).
class AnimatedImage {
public:
    // Bytes of decoded pixels one image may keep for all its frames.
    static constexpr std::size_t kKeptFramesBudget = 2 * 1024 * 1024;

    // Fails for data that is not a GIF with at least one whole frame.
    static base::Expected<Ref<AnimatedImage>> create(
        std::span<const std::uint8_t> data, std::size_t keptFramesBudget = kKeptFramesBudget);
    static base::Expected<Ref<AnimatedImage>> create(
        std::vector<std::uint8_t> data, std::size_t keptFramesBudget = kKeptFramesBudget);

    AnimatedImage(
        base::PassKey<AnimatedImage>, Ref<gfx::GifReader>, Ref<gfx::Image> poster, std::size_t keptFramesBudget);

    const std::vector<std::uint8_t>& data() const;
    const Ref<gfx::Image>& posterImage() const { return m_poster; }
    // In points, one pixel each.
    gfx::Size size() const;
    size_t frameCount() const;
    double frameDuration(size_t index) const;
    // One pass over every frame, in seconds.
    double duration() const { return m_duration; }
    // How often the animation repeats after the first pass; 0 (and a file without a loop count) for ever.
    int loopCount() const;
    gfx::GifReader& reader() const { return *m_reader; }

    // Frame `index` as shown (composited over the frames before it).
    base::Expected<Ref<gfx::Image>> frameAt(size_t index) const;

    // Whether all frames fit the kept-frames budget.
    bool keepsFrames() const { return !m_kept.empty(); }
    // Players (views playing it on screen) hold the kept frames; when the last lets go they are dropped.
    void holdFrames() { ++m_holders; }
    void releaseFrames();
    // Decoded frames kept besides the poster.
    size_t keptFrameCount() const;

private:
    Ref<gfx::GifReader> m_reader;
    Ref<gfx::Image> m_poster;
    double m_duration { 0 };
    // One slot per frame for a small animation, none for a large one.
    mutable std::vector<Ref<gfx::Image>> m_kept;
    int m_holders { 0 };
};

} // namespace kit
