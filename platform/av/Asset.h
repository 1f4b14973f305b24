#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/av/AssetTrack.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

namespace av {

// A movie file and what it holds: its tracks, its duration and how its video is meant to be shown. Opening
// reads the container's header (and probes the streams); frames are read by AssetReader, ImageGenerator,
// Player and ExportSession, each with its own reading state. Immutable once opened; any thread.
class Asset {
public:
    // Fails for a missing or unreadable file and for data that is not a movie the demuxer understands (a
    // truncated or damaged header included).
    static base::Expected<Ref<Asset>> open(const std::filesystem::path&);

    Asset(base::PassKey<Asset>, std::filesystem::path, Time duration, std::vector<AssetTrack>);

    const std::filesystem::path& url() const { return m_url; }
    // The end of the longest track; zero for a file without samples.
    Time duration() const { return m_duration; }
    const std::vector<AssetTrack>& tracks() const { return m_tracks; }
    std::vector<AssetTrack> tracksWithMediaType(MediaType) const;
    std::optional<AssetTrack> firstTrack(MediaType) const;
    std::optional<AssetTrack> trackWithId(int trackId) const;

private:
    std::filesystem::path m_url;
    Time m_duration;
    std::vector<AssetTrack> m_tracks;
};

} // namespace av
