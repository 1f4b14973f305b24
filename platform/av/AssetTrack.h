#pragma once

#include "platform/av/MediaType.h"
#include "platform/av/Time.h"
#include "platform/av/TimeRange.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Size.h"

namespace av {

// What an asset knows about one of its tracks, read when the asset is opened. A plain value.
struct AssetTrack {
    // The stream's index in the file.
    int trackId { -1 };
    MediaType mediaType { MediaType::Video };
    // Where the track's samples lie on the asset's timeline.
    TimeRange timeRange;

    // Video only. The stored frame size in pixels, before the preferred transform.
    gfx::Size naturalSize;
    // Maps stored frame coordinates (y down) to the coordinates the frames are shown in, e.g.
    // (0, 1, -1, 0, h, 0) for a frame stored a quarter turn counter-clockwise of how it is shown.
    gfx::AffineTransform preferredTransform;
    // The shortest time between frames the track declares (1 / frame rate).
    Time minFrameDuration { Time::invalid() };
    float nominalFrameRate { 0 };

    // Audio only.
    int sampleRate { 0 };
    int channelCount { 0 };
};

} // namespace av
