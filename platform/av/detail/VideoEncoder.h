#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "platform/av/VideoSettings.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Expected.h"
#include "platform/gfx/IntSize.h"

namespace av::detail {

// Receives each encoded packet, timestamps in the encoder's time base.
using PacketSink = std::function<base::Expected<void>(AVPacket&)>;

// Receives every packet the encoder has ready into `packet`, calling `take` after each; `failure` is the
// error's message when the encoder fails.
base::Expected<void> receivePackets(
    AVCodecContext*, AVPacket& packet, std::string_view failure, const std::function<base::Expected<void>()>& take);

// H.264 encoding of BGRA or RGBA pictures given with strictly increasing timestamps. Each picture is held
// until the next arrives, so every packet leaves with the time its picture is shown. One user at a time.
class VideoEncoder {
public:
    static base::Expected<std::unique_ptr<VideoEncoder>> create(const VideoSettings&, bool globalHeader);

    VideoEncoder(CodecContextPtr, gfx::IntSize, double expectedFrameRate);

    AVCodecContext* context() const { return m_codec.get(); }
    gfx::IntSize size() const { return m_size; }
    int64_t frameCount() const { return m_frameCount; }

    // `timestamp` in ticks of the encoder's time base; pictures of another size are scaled to fit.
    base::Expected<void> encode(
        const uint8_t* pixels, size_t bytesPerRow, gfx::IntSize, AVPixelFormat, int64_t timestamp, const PacketSink&);
    // Sends the held picture, shown until `endTimestamp` when given, and drains the encoder.
    base::Expected<void> finish(std::optional<int64_t> endTimestamp, const PacketSink&);

private:
    // A frame of the encoder's size and format to convert the next picture into; null when none can be had.
    FramePtr takeFrame();
    base::Expected<void> sendHeld(int64_t duration, const PacketSink&);
    base::Expected<void> drain(const PacketSink&);
    base::Expected<void> writeLast(const PacketSink&);

    CodecContextPtr m_codec;
    gfx::IntSize m_size;
    double m_expectedFrameRate;
    SwsPtr m_scaler;
    gfx::IntSize m_scalerSourceSize;
    AVPixelFormat m_scalerSourceFormat { AV_PIX_FMT_NONE };
    FramePtr m_held;
    // The frame last sent to the encoder, for the next picture.
    FramePtr m_spare;
    int64_t m_lastDuration { 0 };
    int64_t m_frameCount { 0 };
    // Display durations by timestamp, for the packets the encoder has not given back yet.
    std::map<int64_t, int64_t> m_durations;
    PacketPtr m_packet { makePacket() };
    PacketPtr m_waiting;
    int64_t m_firstPts { AV_NOPTS_VALUE };
    int64_t m_firstDts { AV_NOPTS_VALUE };
    int64_t m_endPts { 0 };
};

// Rounds a side down to an even number of at least 2, as 4:2:0 video needs.
int evenDimension(int);

} // namespace av::detail
