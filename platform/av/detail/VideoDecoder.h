#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Expected.h"

namespace av::detail {

class MediaFile;

// Hands the decoder the next packet of its stream; null at the end of the stream.
using PacketSource = std::function<base::Expected<const AVPacket*>()>;

// The packets of `file` that `keep` accepts, each read into `packet` in turn.
PacketSource packetsOf(MediaFile& file, AVPacket& packet, std::function<bool(const AVPacket&)> keep);

// Sends the decoder the source's next packet, or the end of the input once the source has none; `inputEnded`
// records that. A decoder that asks for more after its input ended has stalled. `media` ("audio", "video")
// and the file name go into the errors.
base::Expected<void> feedDecoder(
    AVCodecContext*, const PacketSource&, bool& inputEnded, std::string_view media, const MediaFile&);

// A decoded picture with its place on the asset's timeline.
struct DecodedVideoFrame {
    FramePtr frame;
    Time presentationTime;
    // Until the next frame; for the last one, what the stream states.
    Time duration;
};

// Decodes one video stream in presentation order, holding one frame back so each frame knows how long it is
// shown. One user at a time.
class VideoDecoder {
public:
    static base::Expected<std::unique_ptr<VideoDecoder>> create(const MediaFile&, int streamIndex);

    VideoDecoder(const MediaFile&, int streamIndex, CodecContextPtr);

    int streamIndex() const { return m_streamIndex; }
    // The next frame, pulling packets from the source as needed; none after the last.
    base::Expected<std::optional<DecodedVideoFrame>> next(const PacketSource&);
    // Forgets buffered packets and frames, for a seek.
    void reset();

private:
    base::Expected<std::optional<DecodedVideoFrame>> decodeOne(const PacketSource&);

    // The file outlives its decoders: both belong to the same reader.
    const MediaFile& m_file;
    int m_streamIndex;
    CodecContextPtr m_codec;
    Time m_streamFrameDuration;
    std::optional<DecodedVideoFrame> m_held;
    Time m_lastTime { Time::invalid() };
    Time m_lastDuration { Time::invalid() };
    bool m_inputEnded { false };
    bool m_outputEnded { false };
};

} // namespace av::detail
