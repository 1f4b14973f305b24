/*
 * Builds an edit in memory as a list of tracks, each holding its own pieces. A composition starts
 * empty or is filled from an asset, which goes through the same calls a caller would use: add a
 * track, then insert a time range into it. Timing belongs to the tracks, so the length here is
 * worked out from them on each call and follows later edits.
 */
#include "platform/av/Composition.h"

#include <algorithm>

#include "platform/av/Asset.h"

namespace av {

Ref<Composition> Composition::create()
{
    return makeRef<Composition>(base::PassKey<Composition>());
}

Ref<Composition> Composition::fromAsset(const Ref<Asset>& asset)
{
    Ref<Composition> composition = create();
    for (MediaType type : { MediaType::Video, MediaType::Audio }) {
        std::optional<AssetTrack> track = asset->firstTrack(type);
        if (!track)
            continue;
        Ref<CompositionTrack> compositionTrack = composition->addMutableTrack(type);
        // The whole track as the asset knows it; a track that ends early still shows its last frame.
        TimeRange whole { Time::zero(), asset->duration() };
        // An asset of no length still gets its tracks, without pieces, since insertTimeRange
        // refuses an empty range.
        if (!whole.isEmpty())
            (void)compositionTrack->insertTimeRange(whole, asset, *track, Time::zero());
        compositionTrack->setPreferredTransform(track->preferredTransform);
    }
    return composition;
}

Composition::Composition(base::PassKey<Composition>)
{
}

Ref<CompositionTrack> Composition::addMutableTrack(MediaType type)
{
    // One above the highest id in use: the first track gets 1, and after ids 1 and 2 comes 3.
    int id = 1;
    for (const auto& track : m_tracks)
        id = std::max(id, track->trackId() + 1);
    m_tracks.push_back(makeRef<CompositionTrack>(base::PassKey<Composition>(), id, type));
    return m_tracks.back();
}

std::vector<Ref<CompositionTrack>> Composition::tracksWithMediaType(MediaType type) const
{
    std::vector<Ref<CompositionTrack>> result;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(result),
        [type](const Ref<CompositionTrack>& track) { return track->mediaType() == type; });
    return result;
}

Ref<CompositionTrack> Composition::trackWithId(int trackId) const
{
    for (const auto& track : m_tracks) {
        if (track->trackId() == trackId)
            return track;
    }
    return nullptr;
}

Time Composition::duration() const
{
    // Starting from zero gives a composition without tracks a length of zero.
    Time duration = Time::zero();
    for (const auto& track : m_tracks)
        duration = std::max(duration, track->duration());
    return duration;
}

} // namespace av
