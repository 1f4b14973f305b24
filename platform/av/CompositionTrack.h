#pragma once

#include <vector>

#include "platform/av/AssetTrack.h"
#include "platform/av/MediaType.h"
#include "platform/av/TimeRange.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"

namespace av {

class Asset;
class Composition;

// One track of a composition: pieces of source tracks (or empty stretches) laid end to end on the
// composition's timeline. Edited and read on one thread at a time.
class CompositionTrack {
public:
    struct Segment {
        // Where the piece plays on the composition's timeline.
        TimeRange target;
        // The source; null for an empty stretch, which shows the background (video) or is silent (audio).
        Ref<Asset> asset;
        int sourceTrackId { -1 };
        // Where in the source track the piece starts; it runs at normal speed.
        Time sourceStart { Time::zero() };

        bool isEmpty() const { return !asset; }
    };

    CompositionTrack(base::PassKey<Composition>, int trackId, MediaType);

    int trackId() const { return m_trackId; }
    MediaType mediaType() const { return m_mediaType; }
    const std::vector<Segment>& segments() const { return m_segments; }
    // The end of the last piece.
    Time duration() const;
    // The piece playing at `time`, if any.
    const Segment* segmentAt(Time) const;

    // Puts the source track's range at `at`, moving what lies at or after `at` later by the range's duration
    // (a gap before `at` becomes an empty stretch). Fails for another media type, an empty range or one that
    // lies outside the source asset.
    base::Expected<void> insertTimeRange(TimeRange sourceRange, const Ref<Asset>&, const AssetTrack&, Time at);
    // Opens an empty stretch, moving what lies after its start later.
    void insertEmptyTimeRange(TimeRange);

    // How the composed frames are meant to be shown when no video composition renders them.
    const gfx::AffineTransform& preferredTransform() const { return m_preferredTransform; }
    void setPreferredTransform(const gfx::AffineTransform& transform) { m_preferredTransform = transform; }
    // The stored frame size of the first piece's source; empty for a track without one.
    gfx::Size naturalSize() const;

private:
    void insertSegment(Segment);

    int m_trackId;
    MediaType m_mediaType;
    std::vector<Segment> m_segments;
    gfx::AffineTransform m_preferredTransform;
};

} // namespace av
