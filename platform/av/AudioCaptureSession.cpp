/*
 * Opens a sound input through FFmpeg and turns its frames into interleaved float buffers stamped
 * with their time. open() tries the devices in order and builds a session around the first that
 * opens. start() moves that input into the reading lambda, which decodes, converts, stamps and
 * hands over each frame that holds sound. As the input is then gone from the session, a later
 * start() makes the reading thread open the device again. The lambda keeps its own device, input
 * and handler and touches no member of the session.
 */
#include "platform/av/AudioCaptureSession.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/av/detail/DeviceInputs.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"

namespace av {

// What one opened device needs while it is read. streamIndex stays -1 until a sound stream is
// found. channelCount is that of the converted output, so a six-channel device has 2 here.
struct AudioCaptureSession::Input {
    detail::InputFormatPtr format;
    detail::CodecContextPtr codec;
    detail::SwrPtr resampler;
    int streamIndex { -1 };
    int sampleRate { 0 };
    int channelCount { 0 };
};

namespace {

    constexpr int kMaximumSoundChannels = 2;

    // The check comes first, so a refused name never reaches FFmpeg. open() passes a null stop
    // flag because no thread is reading yet; the reading thread passes its own when it reopens the
    // device.
    base::Expected<std::unique_ptr<AudioCaptureSession::Input>> openSoundInput(
        const AudioCaptureDevice& device, const std::atomic<bool>* stopping)
    {
        std::string what = "the sound input " + device.format + ":" + device.name;
        if (auto allowed = device.check(); !allowed.hasValue())
            return base::makeError(allowed.error().code, what + " cannot be opened: " + allowed.error().message);
        auto input = std::make_unique<AudioCaptureSession::Input>();
        ASSIGN_OR_RETURN(input->format, detail::openDeviceInput(device.format, device.name, stopping, what));
        AVFormatContext* context = input->format.get();
        input->streamIndex = detail::firstStreamOf(*context, AVMEDIA_TYPE_AUDIO);
        if (input->streamIndex < 0)
            return base::makeError(base::ErrorCode::NotFound, what + " sends no sound");
        auto* parameters = context->streams[input->streamIndex]->codecpar;
        // A device states its format in its header; probing would read (and wait for) sound.
        if (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0) {
            int result = avformat_find_stream_info(context, nullptr);
            if (result < 0 || parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0)
                return base::makeError(base::ErrorCode::Io, what + " does not say its sound's format");
        }
        ASSIGN_OR_RETURN(input->codec, detail::openDecoder(*parameters, what + " sends sound that cannot be decoded"));

        auto& codec = *input->codec;
        input->sampleRate = codec.sample_rate;
        input->channelCount = std::min(codec.ch_layout.nb_channels, kMaximumSoundChannels);
        AVChannelLayout outputLayout {};
        av_channel_layout_default(&outputLayout, input->channelCount);
        AVChannelLayout inputLayout {};
        // An unspecified order gives a channel count but no speaker positions, which the resampler
        // needs for mixing channels down. The default layout for that count stands in.
        if (codec.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inputLayout, codec.ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inputLayout, &codec.ch_layout);
        SwrContext* raw = nullptr;
        // The rate is the same on both sides: only sample format and layout change.
        // AV_SAMPLE_FMT_FLT is interleaved, so convertedSound() needs just one output pointer.
        int result = swr_alloc_set_opts2(&raw, &outputLayout, AV_SAMPLE_FMT_FLT, codec.sample_rate, &inputLayout,
            codec.sample_fmt, codec.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_uninit(&outputLayout);
        // Owned before the result is looked at, so the error return frees it too. swr_init runs
        // only after a successful allocation.
        input->resampler.reset(raw);
        if (result < 0 || (result = swr_init(input->resampler.get())) < 0)
            return detail::ffmpegError(
                base::ErrorCode::Unsupported, result, what + " sends sound that cannot be convertedSound");
        return input;
    }

    // The decoded frame as float samples; none when it holds none.
    std::optional<AudioBuffer> convertedSound(AudioCaptureSession::Input& input, const AVFrame& frame)
    {
        // An upper bound, per channel, on what this frame can yield. The buffer is sized for it
        // and later cut to the real count: a bound of 1024 in two channels takes 2048 floats.
        int capacity = swr_get_out_samples(input.resampler.get(), frame.nb_samples);
        if (capacity <= 0)
            return std::nullopt;
        AudioBuffer buffer;
        buffer.sampleRate = input.sampleRate;
        buffer.channelCount = input.channelCount;
        buffer.samples.resize(static_cast<size_t>(capacity) * static_cast<size_t>(input.channelCount));
        uint8_t* output = reinterpret_cast<uint8_t*>(buffer.samples.data());
        int count = swr_convert(input.resampler.get(), &output, capacity,
            const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
        if (count <= 0)
            return std::nullopt;
        buffer.samples.resize(static_cast<size_t>(count) * static_cast<size_t>(input.channelCount));
        return buffer;
    }

    // The stage is looked at first, so the end of the stream gets its own message only when
    // reading met it, not decoding.
    base::Error soundStopped(detail::DeviceReading::Thread::Failure failure)
    {
        if (failure.stage == detail::DeviceReading::Thread::Failure::Stage::Decoding)
            return detail::ffmpegError(base::ErrorCode::Decode, failure.code, "the sound input cannot be decoded");
        if (failure.code == AVERROR_EOF)
            return base::makeError(base::ErrorCode::Io, "the sound input stopped sending sound");
        return detail::ffmpegError(base::ErrorCode::Io, failure.code, "the sound input stopped working");
    }

} // namespace

// Each failure replaces the one before, so when none opens the caller gets the last device's
// error.
base::Expected<Ref<AudioCaptureSession>> AudioCaptureSession::open(const std::vector<AudioCaptureDevice>& devices)
{
    std::optional<base::Error> failure;
    for (const auto& device : devices) {
        auto input = openSoundInput(device, nullptr);
        if (input.hasValue())
            return makeRef<AudioCaptureSession>(base::PassKey<AudioCaptureSession>(), device, std::move(input).value());
        failure = input.error();
    }
    if (failure)
        return *failure;
    return base::makeError(base::ErrorCode::NotFound, "there is no sound input");
}

// The input must not be null. Its rate and channel count are copied because start() gives it away;
// m_input has to stay declared before them.
AudioCaptureSession::AudioCaptureSession(
    base::PassKey<AudioCaptureSession>, AudioCaptureDevice device, std::unique_ptr<Input> input)
    : m_device(std::move(device))
    , m_input(std::move(input))
    , m_sampleRate(m_input->sampleRate)
    , m_channelCount(m_input->channelCount)
{
}

AudioCaptureSession::~AudioCaptureSession()
{
    stop();
}

void AudioCaptureSession::start(Handler handler)
{
    bool generated = m_device.isGenerated();
    // A generated sound's first buffer is owed from now, so settling the app waits for it to be due.
    m_reading.start(generated ? detail::DeviceReading::Pacing::AppClock : detail::DeviceReading::Pacing::Live,
        detail::DeviceReading::FirstItem::Awaited,
        [device = m_device, input = std::shared_ptr<Input>(std::move(m_input)), handler = std::move(handler),
            generated](detail::DeviceReading::Thread& thread) mutable {
            if (!input) {
                auto reopened = openSoundInput(device, thread.stopping());
                if (!reopened.hasValue()) {
                    base::log("Sound input stopped: " + reopened.error().message);
                    return;
                }
                input = std::move(reopened).value();
            }
            // FFmpeg hands this pointer to the interrupt callback during blocking calls. An input
            // from open() was made with a null flag, so it must get this run's flag before the
            // first read.
            input->format->interrupt_callback.opaque = thread.stopping();
            // A generated sound's time, counted in samples: its stamps say nothing more.
            int64_t samplesRead = 0;
            auto failure
                = thread.decodeUntilStopped(*input->format, input->streamIndex, *input->codec, [&](AVFrame& frame) {
                      auto buffer = convertedSound(*input, frame);
                      if (!buffer)
                          return true;
                      if (generated) {
                          // The time is the count of sample frames before this buffer: at 48000 Hz
                          // with 1024 frames each, the third is due at 2048/48000, about 43 ms
                          // into the run. An empty result ends the reading without handing the
                          // buffer over.
                          auto clockTime = thread.awaitItemTime(Time(samplesRead, buffer->sampleRate));
                          samplesRead += static_cast<int64_t>(buffer->frameCount());
                          if (!clockTime)
                              return false;
                          buffer->presentationTime = Time::fromSeconds(*clockTime, buffer->sampleRate);
                      } else {
                          // The clock is read once the last sample has arrived, so the buffer's
                          // length is taken off: 480 frames at 48000 Hz are stamped 10 ms before
                          // now.
                          buffer->presentationTime
                              = Time::fromSeconds(base::RealClock::shared().now(), buffer->sampleRate)
                              - buffer->duration();
                      }
                      handler(*buffer);
                      return true;
                  });
            // A read cut short by the stop is no failure.
            if (failure && !thread.stopRequested())
                base::log("Sound input stopped: " + soundStopped(*failure).message);
        });
}

void AudioCaptureSession::stop()
{
    m_reading.stop();
}

} // namespace av
