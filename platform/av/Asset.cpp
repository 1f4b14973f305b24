/*
 * Builds a description of a movie in one pass over its streams, then answers track queries from
 * that stored list. The media file is used only inside open(), so readers open the path again for
 * themselves.
 */
#include "platform/av/Asset.h"

#include <algorithm>
#include <limits>

#include "platform/av/detail/Ffmpeg.h"
#include "platform/av/detail/MediaFile.h"
#include "platform/av/detail/StreamInfo.h"

namespace av {

base::Expected<Ref<Asset>> Asset::open(const std::filesystem::path& path)
{
    ASSIGN_OR_RETURN(auto file, detail::MediaFile::open(path));
    std::vector<AssetTrack> tracks;
    Time duration = Time::zero();
    for (int index = 0; index < file->streamCount(); ++index) {
        std::optional<AssetTrack> track = detail::describeStream(*file, index);
        if (!track)
            continue;
        // A track that starts at 1 s and runs for 4 s counts as 5 s here.
        duration = std::max(duration, track->timeRange.end());
        tracks.push_back(*track);
    }
    // With no described track the container's own duration counts, in AV_TIME_BASE units: 2500000
    // is 2.5 s. Testing for above zero also rejects FFmpeg's negative value for an unknown
    // duration.
    if (tracks.empty() && file->format()->duration > 0)
        duration = Time(file->format()->duration, AV_TIME_BASE);
    return makeRef<Asset>(base::PassKey<Asset>(), path, duration, std::move(tracks));
}

Asset::Asset(base::PassKey<Asset>, std::filesystem::path url, Time duration, std::vector<AssetTrack> tracks)
    : m_url(std::move(url))
    , m_duration(duration)
    , m_tracks(std::move(tracks))
{
}

std::vector<AssetTrack> Asset::tracksWithMediaType(MediaType type) const
{
    std::vector<AssetTrack> result;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(result),
        [type](const AssetTrack& track) { return track.mediaType == type; });
    return result;
}

// Tracks keep stream order, so the match with the lowest stream index wins.
std::optional<AssetTrack> Asset::firstTrack(MediaType type) const
{
    for (const AssetTrack& track : m_tracks) {
        if (track.mediaType == type)
            return track;
    }
    return std::nullopt;
}

std::optional<AssetTrack> Asset::trackWithId(int trackId) const
{
    for (const AssetTrack& track : m_tracks) {
        if (track.trackId == trackId)
            return track;
    }
    return std::nullopt;
}

} // namespace av
