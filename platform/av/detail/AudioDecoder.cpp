/*
 * Turns the packets of one audio stream into interleaved float buffers on a continuous timeline.
 * create() opens the codec and a resampler; next() then loops, receiving a frame, feeding packets
 * when the codec asks for more, converting and stamping the result. The first decoded frame sets
 * the time, and from then on the number of converted samples moves it forward. At the end of the
 * stream the resampler is emptied once before none is returned.
 */
#include "platform/av/detail/AudioDecoder.h"

#include <algorithm>

#include "platform/av/detail/MediaFile.h"

namespace av::detail {

// The range is turned into sample positions counted from the buffer's start. With 1024 samples at
// 48000 Hz starting at 0.99 s and a range from 1 s to 2 s, first is 480 and last is 48480, cut to
// 1024; 544 samples stay and the time becomes 47520 + 480 = 48000 samples, which is 1 s.
std::optional<AudioBuffer> trimAudioBuffer(AudioBuffer buffer, TimeRange range)
{
    if (buffer.channelCount <= 0 || buffer.sampleRate <= 0)
        return std::nullopt;
    int64_t count = static_cast<int64_t>(buffer.frameCount());
    int64_t first = (range.start - buffer.presentationTime).convertScale(buffer.sampleRate).value;
    int64_t last = (range.end() - buffer.presentationTime).convertScale(buffer.sampleRate).value;
    first = std::clamp<int64_t>(first, 0, count);
    // With first as the lower bound, a range wholly before or after the buffer gives last equal to
    // first, which counts as nothing left.
    last = std::clamp<int64_t>(last, first, count);
    if (last <= first)
        return std::nullopt;
    if (first > 0 || last < count) {
        size_t channels = static_cast<size_t>(buffer.channelCount);
        // Samples are interleaved, so a position in time is multiplied by the channel count to
        // index the vector.
        buffer.samples = std::vector<float>(buffer.samples.begin() + static_cast<ptrdiff_t>(first * channels),
            buffer.samples.begin() + static_cast<ptrdiff_t>(last * channels));
        buffer.presentationTime
            = buffer.presentationTime.convertScale(buffer.sampleRate) + Time(first, buffer.sampleRate);
    }
    return buffer;
}

base::Expected<std::unique_ptr<AudioDecoder>> AudioDecoder::create(
    const MediaFile& file, int streamIndex, int sampleRate, int channelCount)
{
    auto opened = file.openDecoder(streamIndex, "audio");
    if (!opened.hasValue())
        return opened.error();
    CodecContextPtr context = std::move(opened).value();
    if (context->sample_rate <= 0 || context->ch_layout.nb_channels <= 0)
        return base::makeError(base::ErrorCode::Decode, "audio without a sample rate or channels");

    int outputRate = sampleRate > 0 ? sampleRate : context->sample_rate;
    int outputChannels = channelCount > 0 ? channelCount : context->ch_layout.nb_channels;
    AVChannelLayout outputLayout {};
    av_channel_layout_default(&outputLayout, outputChannels);
    AVChannelLayout inputLayout {};
    // An unspecified order carries a channel count but no speaker positions, so the default layout
    // for that count stands in.
    if (context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inputLayout, context->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inputLayout, &context->ch_layout);
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &outputLayout, AV_SAMPLE_FMT_FLT, outputRate, &inputLayout,
        context->sample_fmt, context->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    SwrPtr resampler(raw);
    if (resampler)
        keepMonoLevel(resampler.get(), context->ch_layout.nb_channels, outputChannels);
    // A failed allocation leaves result negative, so swr_init() is not reached with a null
    // resampler. It comes last because it fixes the conversion from the settings made so far.
    if (result < 0 || (result = swr_init(resampler.get())) < 0)
        return ffmpegError(base::ErrorCode::Unsupported, result, "cannot convert this audio");
    return std::make_unique<AudioDecoder>(
        file, streamIndex, std::move(context), std::move(resampler), outputRate, outputChannels);
}

AudioDecoder::AudioDecoder(
    const MediaFile& file, int streamIndex, CodecContextPtr codec, SwrPtr resampler, int sampleRate, int channelCount)
    : m_file(file)
    , m_streamIndex(streamIndex)
    , m_codec(std::move(codec))
    , m_resampler(std::move(resampler))
    , m_sampleRate(sampleRate)
    , m_channelCount(channelCount)
{
}

// Drops what the codec and, through a new swr_init(), the resampler still hold. The invalid time
// lets the next frame place the timeline again, and clearing the flags lets a decoder that reached
// its end run once more.
void AudioDecoder::reset()
{
    avcodec_flush_buffers(m_codec.get());
    swr_init(m_resampler.get());
    m_nextTime = Time::invalid();
    m_inputEnded = false;
    m_outputEnded = false;
    m_drained = false;
}

base::Expected<std::optional<AudioBuffer>> AudioDecoder::next(const PacketSource& source)
{
    FramePtr frame = makeFrame();
    while (true) {
        int result = m_outputEnded ? AVERROR_EOF : avcodec_receive_frame(m_codec.get(), frame.get());
        if (result == AVERROR(EAGAIN)) {
            RETURN_IF_ERROR(feedDecoder(m_codec.get(), source, m_inputEnded, "audio", m_file));
            continue;
        }
        if (result < 0 && result != AVERROR_EOF)
            return ffmpegError(base::ErrorCode::Decode, result, "cannot decode the audio of " + m_file.path().string());

        const uint8_t** input = nullptr;
        int inputSamples = 0;
        if (result == AVERROR_EOF) {
            m_outputEnded = true;
            // The first pass after the end goes on with null input, which makes swr_convert() give
            // out the samples its filter held back; the second pass ends here.
            if (m_drained)
                return std::optional<AudioBuffer>();
            m_drained = true;
        } else {
            // Later timestamps are not looked at, so a gap in them does not show in the output. A
            // first frame without a usable timestamp starts at 0.
            if (!m_nextTime.isValid()) {
                Time start = m_file.timeFromStreamTimestamp(m_streamIndex, frame->best_effort_timestamp);
                m_nextTime = start.isValid() ? start.convertScale(m_sampleRate) : Time(0, m_sampleRate);
            }
            input = const_cast<const uint8_t**>(frame->extended_data);
            inputSamples = frame->nb_samples;
        }
        // An upper bound that counts samples still held from earlier frames; the buffer is cut to
        // the real count after the conversion.
        int capacity = swr_get_out_samples(m_resampler.get(), inputSamples);
        if (capacity <= 0) {
            if (m_outputEnded)
                return std::optional<AudioBuffer>();
            continue;
        }
        AudioBuffer buffer;
        buffer.sampleRate = m_sampleRate;
        buffer.channelCount = m_channelCount;
        buffer.samples.resize(static_cast<size_t>(capacity) * m_channelCount);
        uint8_t* output = reinterpret_cast<uint8_t*>(buffer.samples.data());
        int converted = swr_convert(m_resampler.get(), &output, capacity, input, inputSamples);
        if (converted < 0)
            return ffmpegError(base::ErrorCode::Decode, converted, "cannot convert the audio");
        // The resampler may keep a short input to itself; another frame is needed then, unless the
        // stream has ended.
        if (converted == 0) {
            if (m_outputEnded)
                return std::optional<AudioBuffer>();
            continue;
        }
        buffer.samples.resize(static_cast<size_t>(converted) * m_channelCount);
        buffer.presentationTime = m_nextTime.isValid() ? m_nextTime : Time(0, m_sampleRate);
        // Counted in samples: 1024 of them at 48000 Hz from time 0 put the next buffer at
        // 1024/48000 s.
        m_nextTime = buffer.presentationTime + Time(converted, m_sampleRate);
        return std::optional<AudioBuffer>(std::move(buffer));
    }
}

} // namespace av::detail
