#include "platform/av/detail/ExportAudioSource.h"

#include <algorithm>

#include "platform/av/Asset.h"
#include "platform/av/detail/TrackPieces.h"

namespace av::detail {

namespace {

    // Silence goes out in pieces of at most this many seconds, so it interleaves with the video.
    constexpr int64_t kSilenceChunkDivisor = 4;
    // A cut inside the source fades over 1/200 s (5 ms): sound started or stopped at once is a step, heard as a
    // click and smeared by the encoder over the frames around it. So short a fade is not heard as one.
    constexpr int64_t kCutFadeDivisor = 200;

} // namespace

ExportAudioSource::ExportAudioSource(Ref<CompositionTrack> track, TimeRange range, int sampleRate, int channelCount)
    : m_track(std::move(track))
    , m_range(range)
    , m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
{
}

base::Expected<std::optional<AudioBuffer>> ExportAudioSource::nextFromSource()
{
    auto source = packetsOf(*m_file, *m_packet,
        [this](const AVPacket& packet) { return m_file->stream(packet.stream_index)->discard < AVDISCARD_ALL; });
    while (true) {
        ASSIGN_OR_RETURN(std::optional<AudioBuffer> buffer, m_decoder->next(source));
        if (!buffer || buffer->presentationTime >= m_source.end())
            return std::optional<AudioBuffer>();
        std::optional<AudioBuffer> kept = trimAudioBuffer(std::move(*buffer), m_source);
        if (!kept)
            continue;
        kept->presentationTime = kept->presentationTime - m_source.start + (m_effective.start - m_range.start);
        fadeAtCuts(*kept);
        return kept;
    }
}

void ExportAudioSource::fadeAtCuts(AudioBuffer& buffer) const
{
    if ((!m_cutIn && !m_cutOut) || buffer.sampleRate <= 0 || buffer.channelCount <= 0)
        return;
    int64_t fade = std::max<int64_t>(1, buffer.sampleRate / kCutFadeDivisor);
    // Frames from the piece's start to the buffer's first frame, and from that frame to the piece's end.
    int64_t fromStart
        = (buffer.presentationTime - (m_effective.start - m_range.start)).convertScale(buffer.sampleRate).value;
    int64_t toEnd = (m_effective.end() - m_range.start - buffer.presentationTime).convertScale(buffer.sampleRate).value;
    size_t channels = static_cast<size_t>(buffer.channelCount);
    int64_t count = static_cast<int64_t>(buffer.frameCount());
    for (int64_t frame = 0; frame < count; ++frame) {
        double gain = 1;
        if (m_cutIn && fromStart + frame < fade)
            gain = std::min(gain, double(fromStart + frame) / fade);
        // The last frame is the one before the cut, so it goes out almost silent too.
        if (m_cutOut && toEnd - frame <= fade)
            gain = std::min(gain, double(toEnd - frame - 1) / fade);
        if (gain >= 1)
            continue;
        gain = std::max(gain, 0.0);
        for (size_t channel = 0; channel < channels; ++channel)
            buffer.samples[static_cast<size_t>(frame) * channels + channel] *= static_cast<float>(gain);
    }
}

base::Expected<std::optional<AudioBuffer>> ExportAudioSource::next()
{
    const auto& segments = m_track->segments();
    while (true) {
        if (!m_inSegment) {
            auto piece = nextPieceIn(segments, m_nextSegment, m_range);
            if (!piece)
                return std::optional<AudioBuffer>();
            const CompositionTrack::Segment& segment = *piece->segment;
            m_effective = piece->effective;
            m_inSegment = true;
            m_silent = segment.isEmpty();
            m_silenceDone = Time::zero();
            if (m_silent)
                continue;
            m_source = piece->source;
            m_cutIn = m_cutOut = false;
            if (std::optional<AssetTrack> track = segment.asset->trackWithId(segment.sourceTrackId)) {
                // Less than a sample from the track's own ends is no cut.
                Time sample(1, m_sampleRate);
                m_cutIn = m_source.start - track->timeRange.start >= sample;
                m_cutOut = track->timeRange.end() - m_source.end() >= sample;
            }
            ASSIGN_OR_RETURN(m_file, MediaFile::open(segment.asset->url()));
            for (int index = 0; index < m_file->streamCount(); ++index)
                m_file->stream(index)->discard = index == segment.sourceTrackId ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
            ASSIGN_OR_RETURN(
                m_decoder, AudioDecoder::create(*m_file, segment.sourceTrackId, m_sampleRate, m_channelCount));
            if (m_source.start > Time::zero()) {
                RETURN_IF_ERROR(m_file->seek(segment.sourceTrackId, m_source.start));
            }
        }
        if (m_silent) {
            Time remaining = m_effective.duration - m_silenceDone;
            int64_t frames = std::min(remaining.convertScale(m_sampleRate).value, m_sampleRate / kSilenceChunkDivisor);
            if (frames <= 0) {
                m_inSegment = false;
                continue;
            }
            AudioBuffer silence;
            silence.sampleRate = m_sampleRate;
            silence.channelCount = m_channelCount;
            silence.presentationTime = m_effective.start - m_range.start + m_silenceDone;
            silence.samples.assign(static_cast<size_t>(frames) * m_channelCount, 0.0f);
            m_silenceDone += Time(frames, m_sampleRate);
            return std::optional<AudioBuffer>(std::move(silence));
        }
        ASSIGN_OR_RETURN(std::optional<AudioBuffer> buffer, nextFromSource());
        if (buffer)
            return buffer;
        m_decoder.reset();
        m_file.reset();
        m_inSegment = false;
    }
}

} // namespace av::detail
