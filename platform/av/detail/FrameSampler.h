#pragma once

#include <memory>
#include <optional>

#include "platform/av/detail/VideoTrackReader.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace av {
class Asset;
}

namespace av::detail {

// The frame of a source track on screen at a given time, for times that mostly move forward: it decodes on
// from the last request and seeks only when the time goes back or jumps far ahead. One user at a time.
class FrameSampler {
public:
    // Stored pixels, without the track's transform; past the last frame, the last frame.
    base::Expected<Ref<gfx::Image>> imageAt(const Ref<Asset>&, int trackId, Time sourceTime);
    // When the frame after the one on screen at `sourceTime` begins; none when that one is the last.
    base::Expected<std::optional<Time>> nextFrameTime(const Ref<Asset>&, int trackId, Time sourceTime);

private:
    // Makes the frame on screen at `sourceTime` the current one.
    base::Expected<void> moveTo(const Ref<Asset>&, int trackId, Time sourceTime);
    base::Expected<void> restart(const Ref<Asset>&, int trackId, Time);

    Ref<Asset> m_asset;
    int m_trackId { -1 };
    std::unique_ptr<VideoTrackReader> m_reader;
    std::optional<DecodedVideoFrame> m_current;
    std::optional<DecodedVideoFrame> m_next;
    Ref<gfx::Image> m_currentImage;
};

} // namespace av::detail
