#pragma once

#include <memory>

#include "platform/av/CompositionTrack.h"
#include "platform/av/detail/ExportVideoSource.h"
#include "platform/av/detail/VideoTrackReader.h"

namespace av::detail {

// A composition track's frames as they are, each at its own time, cut to the exported range: the frame on
// screen where a piece starts is moved to that start. Empty stretches give one black picture.
class TrackVideoSource final : public ExportVideoSource {
public:
    TrackVideoSource(Ref<CompositionTrack>, TimeRange, gfx::IntSize size);

    base::Expected<std::optional<OutputVideoFrame>> next() override;

private:
    Ref<CompositionTrack> m_track;
    TimeRange m_range;
    gfx::IntSize m_size;
    size_t m_nextSegment { 0 };
    std::unique_ptr<VideoTrackReader> m_reader;
    // The part of the current piece inside the range, on the composition's timeline and in the source.
    TimeRange m_effective;
    TimeRange m_source;
    Time m_lastOutput { Time::invalid() };
};

} // namespace av::detail
