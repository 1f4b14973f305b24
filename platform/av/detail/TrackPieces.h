#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/av/CompositionTrack.h"

namespace av::detail {

// A segment of a composition track as it plays within a range: the part of the range it fills and the
// stretch of its source that plays there (at normal speed).
struct TrackPiece {
    const CompositionTrack::Segment* segment;
    TimeRange effective;
    TimeRange source;
};

// The first segment from `next` on that meets `range`, with `next` moved past it; none when none is left.
inline std::optional<TrackPiece> nextPieceIn(
    const std::vector<CompositionTrack::Segment>& segments, size_t& next, TimeRange range)
{
    while (next < segments.size()) {
        const CompositionTrack::Segment& segment = segments[next++];
        TimeRange effective = segment.target.intersection(range);
        if (effective.isEmpty())
            continue;
        return TrackPiece { &segment, effective,
            { segment.sourceStart + (effective.start - segment.target.start), effective.duration } };
    }
    return std::nullopt;
}

} // namespace av::detail
