#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/Time.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/IntSize.h"

namespace av {

class Asset;

namespace detail {
    class VideoTrackReader;
}

// Still pictures of an asset's first video track at given times (thumbnails, a video canvas's preview).
// Calls are serialised inside; any thread.
class ImageGenerator {
public:
    static Ref<ImageGenerator> create(Ref<Asset>);

    ImageGenerator(base::PassKey<ImageGenerator>, Ref<Asset>);
    ~ImageGenerator();
    ImageGenerator(const ImageGenerator&) = delete;
    ImageGenerator& operator=(const ImageGenerator&) = delete;

    // Show the picture upright as the track's preferred transform says; off by default, as on the platform.
    void setAppliesPreferredTrackTransform(bool);
    // Pictures larger than this are scaled down to fit, keeping their proportions; empty means no limit.
    void setMaximumSize(gfx::IntSize);
    // How far from the requested time the picture may be. Zero for both gives the frame on screen at that
    // time; none (the default) takes the key frame at or before it, which needs the least decoding.
    void setRequestedTimeToleranceBefore(std::optional<Time>);
    void setRequestedTimeToleranceAfter(std::optional<Time>);

    // The picture at `requestedTime` (times past the end give the last frame); `actualTime` receives the
    // time of the frame used. Fails for an asset without video or a track that cannot be decoded.
    base::Expected<Ref<gfx::Image>> copyImage(Time requestedTime, Time* actualTime = nullptr);

private:
    Ref<Asset> m_asset;
    std::mutex m_mutex;
    bool m_appliesPreferredTrackTransform { false };
    gfx::IntSize m_maximumSize;
    std::optional<Time> m_toleranceBefore;
    std::optional<Time> m_toleranceAfter;
    std::unique_ptr<detail::VideoTrackReader> m_reader;
};

} // namespace av
