/*
 * Plays one video track forward from a chosen point by feeding packets from the file through a
 * decoder. Opening ties both to a single stream; a seek moves the file, empties the decoder and
 * sets a skip limit, which the next read uses up while discarding frames that end too early.
 */
#include "platform/av/detail/VideoTrackReader.h"

namespace av::detail {

base::Expected<std::unique_ptr<VideoTrackReader>> VideoTrackReader::open(const std::filesystem::path& path, int trackId)
{
    ASSIGN_OR_RETURN(auto file, MediaFile::open(path));
    if (trackId < 0 || trackId >= file->streamCount()
        || file->stream(trackId)->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return base::makeError(base::ErrorCode::NotFound, "no such video track in " + path.string());
    for (int index = 0; index < file->streamCount(); ++index)
        file->stream(index)->discard = index == trackId ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    ASSIGN_OR_RETURN(auto decoder, VideoDecoder::create(*file, trackId));
    // The decoder keeps a reference to the MediaFile; moving the unique_ptr leaves that object at
    // the same address.
    return std::make_unique<VideoTrackReader>(std::move(file), std::move(decoder), trackId);
}

VideoTrackReader::VideoTrackReader(std::unique_ptr<MediaFile> file, std::unique_ptr<VideoDecoder> decoder, int trackId)
    : m_file(std::move(file))
    , m_decoder(std::move(decoder))
    , m_trackId(trackId)
{
}

base::Expected<void> VideoTrackReader::seek(Time time, std::optional<Time> acceptFrom)
{
    RETURN_IF_ERROR(m_file->seek(m_trackId, time));
    // Frames buffered from the old position would otherwise come out first.
    m_decoder->reset();
    // An acceptFrom later than time has no effect: the earlier of the two wins.
    m_skipUntil = acceptFrom ? std::min(*acceptFrom, time) : time;
    return {};
}

base::Expected<std::optional<DecodedVideoFrame>> VideoTrackReader::next()
{
    auto source
        = packetsOf(*m_file, *m_packet, [this](const AVPacket& packet) { return packet.stream_index == m_trackId; });
    // A seek past the last frame ends on the last frame, which stays on screen there.
    std::optional<DecodedVideoFrame> lastSkipped;
    while (true) {
        ASSIGN_OR_RETURN(std::optional<DecodedVideoFrame> frame, m_decoder->next(source));
        if (!frame) {
            m_skipUntil = Time::invalid();
            return lastSkipped;
        }
        // The end is exclusive: with a limit of 1.5 s, a frame at 1.0 s lasting 0.5 s is skipped.
        if (m_skipUntil.isValid() && frame->presentationTime + frame->duration <= m_skipUntil) {
            lastSkipped = std::move(frame);
            continue;
        }
        m_skipUntil = Time::invalid();
        return frame;
    }
}

} // namespace av::detail
