#pragma once

#include <memory>

#include "platform/av/AudioBuffer.h"
#include "platform/av/AudioSettings.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/av/detail/VideoEncoder.h"
#include "platform/base/Expected.h"

namespace av::detail {

// AAC encoding of interleaved float PCM, converted to the encoder's rate and channels. Samples are laid end
// to end from the first one's time, and the last kFadeOutSeconds of them fade to silence, so that the sound does
// not stop on a loud sample (a tick where it ends). One user at a time.
class AudioEncoder {
public:
    static constexpr double kFadeOutSeconds = 0.01;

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
    // Fades what is queued to silence over its last m_fadeOutSamples samples.
    void fadeOutQueue();

    CodecContextPtr m_codec;
    SwrPtr m_resampler;
    int m_inputRate { 0 };
    int m_inputChannels { 0 };
    AudioFifoPtr m_fifo;
    // Samples kept queued until the end or more come, for the fade to reach.
    int m_fadeOutSamples { 0 };
    int64_t m_nextPts { 0 };
    bool m_started { false };
    PacketPtr m_packet { makePacket() };
};

} // namespace av::detail
