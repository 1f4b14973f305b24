#pragma once

#include <memory>

#include "platform/av/AudioBuffer.h"
#include "platform/av/AudioSettings.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/av/detail/VideoEncoder.h"
#include "platform/base/Expected.h"

namespace av::detail {

// AAC encoding of interleaved float PCM, converted to the encoder's rate and channels. Samples are laid end
// to end from the first one's time. One user at a time.
class AudioEncoder {
public:
    static base::Expected<std::unique_ptr<AudioEncoder>> create(const AudioSettings&, bool globalHeader);

    explicit AudioEncoder(CodecContextPtr);

    AVCodecContext* context() const { return m_codec.get(); }

    // `firstSample` places the first buffer on the timeline, in samples of the encoder's rate; later
    // buffers follow on.
    base::Expected<void> encode(const AudioBuffer&, int64_t firstSample, const PacketSink&);
    base::Expected<void> finish(const PacketSink&);

private:
    base::Expected<void> prepareResampler(const AudioBuffer&);
    base::Expected<void> encodeFrames(bool flushing, const PacketSink&);
    base::Expected<void> drain(const PacketSink&);

    CodecContextPtr m_codec;
    SwrPtr m_resampler;
    int m_inputRate { 0 };
    int m_inputChannels { 0 };
    AudioFifoPtr m_fifo;
    int64_t m_nextPts { 0 };
    bool m_started { false };
    PacketPtr m_packet { makePacket() };
};

} // namespace av::detail
