#pragma once

#include <optional>

#include "platform/av/AssetTrack.h"
#include "platform/av/detail/Ffmpeg.h"

namespace av::detail {

class MediaFile;

// The track description of a stream; none for streams that are neither video nor audio (cover art too).
std::optional<AssetTrack> describeStream(const MediaFile&, int streamIndex);

// The display matrix of a stream's side data as a transform; identity without one.
gfx::AffineTransform displayTransform(const AVStream&);
// Fills the 3x3 display matrix (16.16 and 2.30 fixed point) that stands for the transform.
void fillDisplayMatrix(const gfx::AffineTransform&, int32_t matrix[9]);

} // namespace av::detail
