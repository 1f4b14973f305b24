#pragma once

#include <memory>
#include <optional>

#include "platform/av/AudioBuffer.h"
#include "platform/av/TimeRange.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/av/detail/VideoDecoder.h"
#include "platform/base/Expected.h"

namespace av::detail {

class MediaFile;

// Decodes one audio stream to interleaved float PCM, resampled to a fixed rate and channel count when they
// differ from the stream's. Buffers follow each other without gaps from the first decoded time. One user.
class AudioDecoder {
public:
    // A rate or channel count of 0 keeps the stream's own.
    static base::Expected<std::unique_ptr<AudioDecoder>> create(
        const MediaFile&, int streamIndex, int sampleRate = 0, int channelCount = 0);

    AudioDecoder(const MediaFile&, int streamIndex, CodecContextPtr, SwrPtr, int sampleRate, int channelCount);

    int sampleRate() const { return m_sampleRate; }
    int channelCount() const { return m_channelCount; }
    // The next buffer; none after the last.
    base::Expected<std::optional<AudioBuffer>> next(const PacketSource&);
    void reset();

private:
    // The file outlives its decoders: both belong to the same reader.
    const MediaFile& m_file;
    int m_streamIndex;
    CodecContextPtr m_codec;
    SwrPtr m_resampler;
    int m_sampleRate;
    int m_channelCount;
    Time m_nextTime { Time::invalid() };
    bool m_inputEnded { false };
    bool m_outputEnded { false };
    bool m_drained { false };
};

// The part of the buffer inside the range, cut at whole samples; none when nothing is left.
std::optional<AudioBuffer> trimAudioBuffer(AudioBuffer, TimeRange);

} // namespace av::detail
