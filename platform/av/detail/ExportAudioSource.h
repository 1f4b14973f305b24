#pragma once

#include <memory>
#include <optional>

#include "platform/av/AudioBuffer.h"
#include "platform/av/CompositionTrack.h"
#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/MediaFile.h"

namespace av::detail {

// A composition track's audio cut to the exported range, as PCM at one rate and channel count, on the
// output's timeline (zero is the start of the range). Empty stretches are silence.
class ExportAudioSource {
public:
    ExportAudioSource(Ref<CompositionTrack>, TimeRange, int sampleRate, int channelCount);

    // None after the last buffer.
    base::Expected<std::optional<AudioBuffer>> next();

private:
    base::Expected<std::optional<AudioBuffer>> nextFromSource();
    // Fades the buffer in after a cut into the source and out before a cut out of it.
    void fadeAtCuts(AudioBuffer&) const;

    Ref<CompositionTrack> m_track;
    TimeRange m_range;
    int m_sampleRate;
    int m_channelCount;
    size_t m_nextSegment { 0 };
    bool m_inSegment { false };
    bool m_silent { false };
    TimeRange m_effective;
    TimeRange m_source;
    // Whether the piece starts after its source track starts, and ends before it ends.
    bool m_cutIn { false };
    bool m_cutOut { false };
    Time m_silenceDone { Time::zero() };
    std::unique_ptr<MediaFile> m_file;
    std::unique_ptr<AudioDecoder> m_decoder;
    PacketPtr m_packet { makePacket() };
};

} // namespace av::detail
