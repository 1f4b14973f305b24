#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace base {
class DispatchQueue;
}

namespace media {

// Opened GIF data for the GIF-to-video converter: the frame display times, read at once, and the frames as
// shown (composited), decoded one after another in frame order on "gif.frame.queue" so that the next ones
// are ready when asked for. Only a few frames are decoded ahead of the last one taken, and a taken frame is
// let go, so a long GIF never has all its frames in memory. Made on the caller's thread and shared by its
// user and the decoding tasks, which hold it only weakly; frames may be read and stored from any thread.
class GIF : public std::enable_shared_from_this<GIF> {
public:
    // Frames decoded ahead of the next one to be taken.
    static constexpr size_t kDecodeAhead = 8;

    // None for data that is not a GIF with at least one whole frame.
    static Ref<GIF> create(std::span<const std::uint8_t> data);

    // The opened data; decodes any frame on the calling thread.
    const Ref<gfx::GifReader>& imageSource() const { return m_imageSource; }
    size_t frameCount() const { return m_frameDurations.size(); }
    // Seconds, one per frame, in frame order.
    const std::vector<double>& frameDurations() const { return m_frameDurations; }
    // Frame `index` when it has been decoded (by the queue or stored by a user), else null.
    Ref<gfx::Image> frame(size_t index) const;
    void setFrame(size_t index, Ref<gfx::Image>);
    // Frame `index` for its one user, who takes the frames in order: decoded here when the queue has not got
    // to it yet; the GIF lets go of it and of the frames before it, and the queue goes on to the frame
    // kDecodeAhead further.
    base::Expected<Ref<gfx::Image>> takeFrame(size_t index);
    // Frames held now (decoded and not yet taken).
    size_t heldFrameCountForTesting() const;

    // How long a frame of the source is shown: 0.02 s when it states no delay, 0.1 s when it states less
    // than 0.02 s, else what it states.
    static double frameDelay(const gfx::GifReader& source, size_t index);

    // The serial queue the frames are decoded on.
    static base::DispatchQueue& getFrameQueue();

    GIF(base::PassKey<GIF>, Ref<gfx::GifReader>);

private:
    void decodeInBackground(size_t from, size_t to);

    Ref<gfx::GifReader> m_imageSource;
    std::vector<double> m_frameDurations;
    mutable std::mutex m_framesMutex;
    std::vector<Ref<gfx::Image>> m_frames;
    // Frames below this were taken: the queue does not decode them again.
    size_t m_taken { 0 };
};

// The first frame of the data that decodes, as a still picture; none (and a console line when the data
// cannot be opened at all) otherwise. Other images than GIFs give their picture.
Ref<gfx::Image> getStaticGifFrom(std::span<const std::uint8_t> data);

} // namespace media
