/*
 * Keeps one track's timeline as pieces in time order, laid end to end from zero. Both public
 * insertions check their range, fill the gap with an empty piece when they start past the end, and
 * hand over to insertSegment, which moves later pieces back rather than overwriting them. The end
 * of the last piece is therefore the track's length.
 */
#include "platform/av/CompositionTrack.h"

#include <algorithm>

#include "platform/av/Asset.h"

namespace av {

CompositionTrack::CompositionTrack(base::PassKey<Composition>, int trackId, MediaType mediaType)
    : m_trackId(trackId)
    , m_mediaType(mediaType)
{
}

Time CompositionTrack::duration() const
{
    return m_segments.empty() ? Time::zero() : m_segments.back().target.end();
}

const CompositionTrack::Segment* CompositionTrack::segmentAt(Time time) const
{
    for (const Segment& segment : m_segments) {
        if (segment.target.contains(time))
            return &segment;
    }
    return nullptr;
}

// The first piece whose source track can still be found decides the size; later pieces of another
// size do not change it.
gfx::Size CompositionTrack::naturalSize() const
{
    for (const Segment& segment : m_segments) {
        if (segment.isEmpty())
            continue;
        if (std::optional<AssetTrack> track = segment.asset->trackWithId(segment.sourceTrackId))
            return track->naturalSize;
    }
    return {};
}

base::Expected<void> CompositionTrack::insertTimeRange(
    TimeRange sourceRange, const Ref<Asset>& asset, const AssetTrack& track, Time at)
{
    // The piece stores just the track's id, so the id must be one this asset can look up later.
    if (!asset || track.mediaType != m_mediaType || !asset->trackWithId(track.trackId))
        return base::makeError(base::ErrorCode::InvalidArgument, "the source track does not fit this track");
    if (!sourceRange.isValid() || sourceRange.isEmpty() || !at.isValid() || at < Time::zero())
        return base::makeError(base::ErrorCode::InvalidArgument, "an empty or invalid time range");
    // A range may end exactly at the asset's duration, which lets a whole asset in.
    if (sourceRange.start < Time::zero() || sourceRange.end() > asset->duration())
        return base::makeError(base::ErrorCode::InvalidArgument,
            "the range " + sourceRange.toString() + " lies outside the source, which lasts "
                + asset->duration().toString());
    // With a track ending at 5 s and an insertion at 8 s, an empty piece first covers 5 to 8 s.
    Time end = duration();
    if (at > end)
        insertSegment({ TimeRange::fromStartToEnd(end, at), nullptr, -1, Time::zero() });
    insertSegment({ { at, sourceRange.duration }, asset, track.trackId, sourceRange.start });
    return {};
}

void CompositionTrack::insertEmptyTimeRange(TimeRange range)
{
    // Unlike insertTimeRange, a bad range is ignored without an error.
    if (!range.isValid() || range.isEmpty() || range.start < Time::zero())
        return;
    Time end = duration();
    if (range.start > end)
        insertSegment({ TimeRange::fromStartToEnd(end, range.start), nullptr, -1, Time::zero() });
    insertSegment({ range, nullptr, -1, Time::zero() });
}

void CompositionTrack::insertSegment(Segment inserted)
{
    Time at = inserted.target.start;
    Time shift = inserted.target.duration;
    std::vector<Segment> result;
    for (Segment& segment : m_segments) {
        if (segment.target.end() <= at) {
            result.push_back(std::move(segment));
        } else if (segment.target.start >= at) {
            segment.target.start += shift;
            result.push_back(std::move(segment));
        } else {
            // The insertion point falls inside this piece: split it around the new one.
            Segment before = segment;
            // For a piece at 0 to 10 s read from source second 2, inserting 3 s at 4 s leaves 0 to
            // 4 s from source 2, and 7 to 13 s from source 6.
            before.target.duration = at - segment.target.start;
            Segment after = segment;
            after.sourceStart = segment.sourceStart + before.target.duration;
            after.target = { at + shift, segment.target.end() - at };
            result.push_back(std::move(before));
            result.push_back(std::move(after));
        }
    }
    // Later pieces have already moved, so the first one starting at or after the insertion point
    // is the new piece's successor; with none, it goes last.
    auto position = std::find_if(
        result.begin(), result.end(), [&](const Segment& segment) { return segment.target.start >= at; });
    result.insert(position, std::move(inserted));
    m_segments = std::move(result);
}

} // namespace av
