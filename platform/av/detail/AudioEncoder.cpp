/*
 * Encodes float PCM to AAC in three stages: a resampler converts buffers to planar float at the
 * encoder's rate and channels, a queue gathers the samples, and encodeFrames() cuts them into
 * frames of the codec's size. The tail of the queue is held back until finish(), because the fade
 * can only change samples not yet encoded. Any number of encode() calls are followed by one
 * finish(), which ends the codec's stream. Packets go to the caller's sink during these calls.
 */
#include "platform/av/detail/AudioEncoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace av::detail {

base::Expected<std::unique_ptr<AudioEncoder>> AudioEncoder::create(const AudioSettings& settings, bool globalHeader)
{
    if (settings.sampleRate <= 0 || settings.channelCount <= 0 || settings.channelCount > 8)
        return base::makeError(base::ErrorCode::InvalidArgument, "audio needs a sample rate and 1 to 8 channels");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return base::makeError(base::ErrorCode::Unsupported, "this FFmpeg has no AAC encoder");
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return base::makeError(base::ErrorCode::Unknown, "cannot allocate an audio encoder");
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = settings.sampleRate;
    av_channel_layout_default(&context->ch_layout, settings.channelCount);
    context->bit_rate = settings.bitRate;
    // One tick is one sample, so a pts is a plain sample count: at 48000 Hz, 48000 is one second.
    context->time_base = { 1, settings.sampleRate };
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The two-loop coder, FFmpeg's default, quantises the first frames after the priming silence (and the last
    // before an end) so coarsely that a steady tone clicks there; the constant-quantiser coder keeps them clean.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_coder", "fast", 0);
    int result = avcodec_open2(context.get(), codec, &options);
    // avcodec_open2() leaves options it did not use in the dictionary, so it is freed whether or
    // not the open worked.
    av_dict_free(&options);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot open the AAC encoder");
    return std::make_unique<AudioEncoder>(std::move(context));
}

AudioEncoder::AudioEncoder(CodecContextPtr codec)
    : m_codec(std::move(codec))
{
    // The context must already be open, since frame_size is set by then. The queue starts with
    // room for four frames and grows when more is written; a failed allocation shows up as an
    // error in encode().
    m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, m_codec->ch_layout.nb_channels, m_codec->frame_size * 4));
    // 480 samples at 48000 Hz, 441 at 44100 Hz.
    m_fadeOutSamples = std::max(1, static_cast<int>(std::lround(m_codec->sample_rate * kFadeOutSeconds)));
}

base::Expected<void> AudioEncoder::prepareResampler(const AudioBuffer& buffer)
{
    // The resampler carries filter state from one buffer to the next, so it is kept as long as the
    // input format stays the same.
    if (m_resampler && buffer.sampleRate == m_inputRate && buffer.channelCount == m_inputChannels)
        return {};
    AVChannelLayout inputLayout {};
    av_channel_layout_default(&inputLayout, buffer.channelCount);
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &m_codec->ch_layout, AV_SAMPLE_FMT_FLTP, m_codec->sample_rate, &inputLayout,
        AV_SAMPLE_FMT_FLT, buffer.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    SwrPtr resampler(raw);
    if (resampler)
        keepMonoLevel(resampler.get(), buffer.channelCount, m_codec->ch_layout.nb_channels);
    if (result < 0 || (result = swr_init(resampler.get())) < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot convert the audio for the encoder");
    // The members change after a successful init, so a failure leaves the earlier resampler and
    // its format as they were.
    m_resampler = std::move(resampler);
    m_inputRate = buffer.sampleRate;
    m_inputChannels = buffer.channelCount;
    return {};
}

base::Expected<void> AudioEncoder::encode(const AudioBuffer& buffer, int64_t firstSample, const PacketSink& sink)
{
    if (buffer.sampleRate <= 0 || buffer.channelCount <= 0 || buffer.channelCount > 8)
        return base::makeError(base::ErrorCode::InvalidArgument, "audio buffers need a sample rate and channels");
    if (buffer.frameCount() == 0)
        return {};
    if (!m_fifo)
        return base::makeError(base::ErrorCode::Unknown, "cannot allocate the audio queue");
    // The first buffer with samples sets the position, with a negative one moved to 0; firstSample
    // of later calls is ignored.
    if (!m_started) {
        m_nextPts = std::max<int64_t>(0, firstSample);
        m_started = true;
    }
    RETURN_IF_ERROR(prepareResampler(buffer));
    int inputCount = static_cast<int>(buffer.frameCount());
    int capacity = swr_get_out_samples(m_resampler.get(), inputCount);
    int channels = m_codec->ch_layout.nb_channels;
    // One plane per output channel, with at least one sample so that the pointers are not null
    // when the capacity is 0. The interleaved input needs a single pointer.
    std::vector<std::vector<float>> planes(channels, std::vector<float>(std::max(capacity, 1)));
    std::vector<uint8_t*> planePointers;
    for (auto& plane : planes)
        planePointers.push_back(reinterpret_cast<uint8_t*>(plane.data()));
    const uint8_t* input = reinterpret_cast<const uint8_t*>(buffer.samples.data());
    int converted = swr_convert(m_resampler.get(), planePointers.data(), capacity, &input, inputCount);
    if (converted < 0)
        return ffmpegError(base::ErrorCode::Encode, converted, "cannot convert the audio for the encoder");
    if (converted > 0
        && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(planePointers.data()), converted) < converted)
        return base::makeError(base::ErrorCode::Unknown, "cannot queue audio samples");
    return encodeFrames(false, sink);
}

// With frames of 1024 and 480 samples kept back, a frame leaves once 1504 are queued: 2000 queued
// give one frame and leave 976. When flushing nothing is kept, and those 976 go out as one short
// frame, which the encoder accepts at the end of a stream.
base::Expected<void> AudioEncoder::encodeFrames(bool flushing, const PacketSink& sink)
{
    int frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
    int keep = flushing ? 0 : m_fadeOutSamples;
    while (av_audio_fifo_size(m_fifo.get()) >= frameSize + keep || (flushing && av_audio_fifo_size(m_fifo.get()) > 0)) {
        int count = std::min(frameSize, av_audio_fifo_size(m_fifo.get()));
        FramePtr frame = makeFrame();
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = m_codec->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &m_codec->ch_layout);
        int result = av_frame_get_buffer(frame.get(), 0);
        if (result < 0)
            return ffmpegError(base::ErrorCode::Encode, result, "cannot allocate an audio frame");
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), count);
        frame->pts = m_nextPts;
        m_nextPts += count;
        result = avcodec_send_frame(m_codec.get(), frame.get());
        if (result < 0)
            return ffmpegError(base::ErrorCode::Encode, result, "cannot encode audio");
        // Packets are taken after each frame, because an encoder whose output is not read refuses
        // further input.
        RETURN_IF_ERROR(drain(sink));
    }
    return {};
}

base::Expected<void> AudioEncoder::drain(const PacketSink& sink)
{
    return receivePackets(m_codec.get(), *m_packet, "the AAC encoder failed", [&] {
        base::Expected<void> written = sink(*m_packet);
        // The one packet is used again, and it is emptied even when the sink failed, so the sink
        // has to take what it wants to keep during the call.
        av_packet_unref(m_packet.get());
        return written;
    });
}

// Takes the whole queue out, scales its tail and writes it back, so it must run after the last
// samples are queued and before they are encoded.
void AudioEncoder::fadeOutQueue()
{
    int count = av_audio_fifo_size(m_fifo.get());
    if (count <= 0)
        return;
    int channels = m_codec->ch_layout.nb_channels;
    std::vector<std::vector<float>> planes(channels, std::vector<float>(count));
    std::vector<void*> planePointers;
    for (auto& plane : planes)
        planePointers.push_back(plane.data());
    if (av_audio_fifo_read(m_fifo.get(), planePointers.data(), count) < count)
        return;
    // The queue is shorter than the fade only when the whole sound is, since encodeFrames() leaves
    // at least this many samples behind until the flush; the fade then covers all of it.
    int fade = std::min(count, m_fadeOutSamples);
    // With 976 samples queued and a fade of 480, the first one changed is at 496. The gain is 0.5
    // at i = 239 and 0 at i = 479.
    for (int i = 0; i < fade; ++i) {
        // Half a cosine from full level down to nothing at the last sample.
        float gain = 0.5f * (1 + std::cos(std::numbers::pi_v<float> * float(i + 1) / float(fade)));
        for (auto& plane : planes)
            plane[count - fade + i] *= gain;
    }
    av_audio_fifo_write(m_fifo.get(), planePointers.data(), count);
}

// The order matters: the resampler's remainder joins the queue first, so that the fade falls on
// the true last samples, and the flush then encodes them. Without any audio both blocks have
// nothing to encode and the codec is just ended.
base::Expected<void> AudioEncoder::finish(const PacketSink& sink)
{
    if (m_resampler && m_fifo) {
        // Samples still inside the resampler's filter.
        int channels = m_codec->ch_layout.nb_channels;
        int capacity = std::max(swr_get_out_samples(m_resampler.get(), 0), 1);
        std::vector<std::vector<float>> planes(channels, std::vector<float>(capacity));
        std::vector<uint8_t*> planePointers;
        for (auto& plane : planes)
            planePointers.push_back(reinterpret_cast<uint8_t*>(plane.data()));
        // Null input asks the resampler for what it holds back.
        int converted = swr_convert(m_resampler.get(), planePointers.data(), capacity, nullptr, 0);
        if (converted > 0)
            av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(planePointers.data()), converted);
    }
    if (m_fifo) {
        fadeOutQueue();
        RETURN_IF_ERROR(encodeFrames(true, sink));
    }
    // The null frame tells the codec that no more input comes, and the drain below then collects
    // its delayed packets. AVERROR_EOF means it was told before, which is no failure.
    int result = avcodec_send_frame(m_codec.get(), nullptr);
    if (result < 0 && result != AVERROR_EOF)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot finish the AAC stream");
    return drain(sink);
}

} // namespace av::detail
