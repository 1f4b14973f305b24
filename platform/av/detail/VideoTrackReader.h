#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/av/detail/FrameConverter.h"
#include "platform/av/detail/MediaFile.h"
#include "platform/av/detail/VideoDecoder.h"

namespace av::detail {

// Decodes one video track of a file from any point: seek, then take frames in order. For the generator,
// player, exporter and GIF maker, each of which reads on one thread of its own.
class VideoTrackReader {
public:
    static base::Expected<std::unique_ptr<VideoTrackReader>> open(const std::filesystem::path&, int trackId);

    VideoTrackReader(std::unique_ptr<MediaFile>, std::unique_ptr<VideoDecoder>, int trackId);

    // The next frame is the one on screen at `time` (or the first one after it), unless a frame that is shown
    // from `acceptFrom` on comes first; frames that end before that are skipped. Past the end, the last frame.
    base::Expected<void> seek(Time time, std::optional<Time> acceptFrom = std::nullopt);
    base::Expected<std::optional<DecodedVideoFrame>> next();
    FrameConverter& converter() { return m_converter; }

private:
    std::unique_ptr<MediaFile> m_file;
    std::unique_ptr<VideoDecoder> m_decoder;
    int m_trackId;
    FrameConverter m_converter;
    PacketPtr m_packet { makePacket() };
    Time m_skipUntil { Time::invalid() };
};

} // namespace av::detail
