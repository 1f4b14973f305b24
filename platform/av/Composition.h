#pragma once

#include <vector>

#include "platform/av/CompositionTrack.h"
#include "platform/base/Ref.h"

namespace av {

class Asset;

// An edit of media built in memory: tracks made of pieces of assets, exported with ExportSession. Edited and
// read on one thread at a time.
class Composition {
public:
    static Ref<Composition> create();
    // The asset's first video and first audio track, whole, the video keeping its preferred transform.
    static Ref<Composition> fromAsset(const Ref<Asset>&);

    explicit Composition(base::PassKey<Composition>);

    // An empty track with the next free id (ids count from 1).
    Ref<CompositionTrack> addMutableTrack(MediaType);
    const std::vector<Ref<CompositionTrack>>& tracks() const { return m_tracks; }
    std::vector<Ref<CompositionTrack>> tracksWithMediaType(MediaType) const;
    Ref<CompositionTrack> trackWithId(int) const;
    // The end of the longest track.
    Time duration() const;

private:
    std::vector<Ref<CompositionTrack>> m_tracks;
};

} // namespace av
