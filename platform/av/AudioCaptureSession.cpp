#include "platform/av/AudioCaptureSession.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/av/detail/DeviceInputs.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/av/detail/FfmpegLibrary.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

namespace av {

struct AudioCaptureSession::Input {
    detail::InputFormatPtr format;
    detail::CodecContextPtr codec;
    detail::SwrPtr resampler;
    int streamIndex { -1 };
    int sampleRate { 0 };
    int channelCount { 0 };
};

// What the reading thread and the main thread share.
struct AudioCaptureSession::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested { false };
    // The same, for FFmpeg's interrupt callback to read without the lock.
    std::atomic<bool> stopping { false };
    // A generated sound's next buffer may go, and where it lies on the app's clock.
    bool bufferLetThrough { false };
    double bufferClockTime { 0 };
    // Held from the moment a generated buffer is due until it has been handed over and the next one is read.
    std::optional<base::OutsideWork::Token> bufferOwed;
};

namespace {

    constexpr int kMaximumSoundChannels = 2;

    base::Expected<std::unique_ptr<AudioCaptureSession::Input>> openSoundInput(
        const AudioCaptureDevice& device, const std::atomic<bool>* stopping)
    {
        std::string what = "the sound input " + device.format + ":" + device.name;
        if (auto allowed = device.check(); !allowed.hasValue())
            return base::makeError(allowed.error().code, what + " cannot be opened: " + allowed.error().message);
        RETURN_IF_ERROR(detail::loadFfmpegDevices());
        RETURN_IF_ERROR(detail::initializeFfmpeg());
        const AVInputFormat* format = av_find_input_format(device.format.c_str());
        if (!format)
            return base::makeError(
                base::ErrorCode::Unsupported, "the device input \"" + device.format + "\" is not available");
        AVFormatContext* context = avformat_alloc_context();
        if (!context)
            return base::makeError(base::ErrorCode::Unknown, "out of memory");
        context->interrupt_callback = { &detail::stopWasRequested, const_cast<std::atomic<bool>*>(stopping) };
        // Freed by FFmpeg when the open fails.
        int result = avformat_open_input(&context, device.name.c_str(), format, nullptr);
        if (result < 0)
            return detail::ffmpegError(base::ErrorCode::Io, result, what + " cannot be opened");
        auto input = std::make_unique<AudioCaptureSession::Input>();
        input->format.reset(context);
        for (unsigned index = 0; index < context->nb_streams; ++index) {
            if (context->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                input->streamIndex = static_cast<int>(index);
                break;
            }
        }
        if (input->streamIndex < 0)
            return base::makeError(base::ErrorCode::NotFound, what + " sends no sound");
        auto* parameters = context->streams[input->streamIndex]->codecpar;
        // A device states its format in its header; probing would read (and wait for) sound.
        if (parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0) {
            result = avformat_find_stream_info(context, nullptr);
            if (result < 0 || parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0)
                return base::makeError(base::ErrorCode::Io, what + " does not say its sound's format");
        }
        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (!decoder)
            return base::makeError(base::ErrorCode::Unsupported, what + " sends sound that cannot be decoded");
        input->codec.reset(avcodec_alloc_context3(decoder));
        if (!input->codec)
            return base::makeError(base::ErrorCode::Unknown, "out of memory");
        result = avcodec_parameters_to_context(input->codec.get(), parameters);
        if (result >= 0)
            result = avcodec_open2(input->codec.get(), decoder, nullptr);
        if (result < 0)
            return detail::ffmpegError(base::ErrorCode::Decode, result, what + " sends sound that cannot be decoded");

        auto& codec = *input->codec;
        input->sampleRate = codec.sample_rate;
        input->channelCount = std::min(codec.ch_layout.nb_channels, kMaximumSoundChannels);
        AVChannelLayout outputLayout;
        av_channel_layout_default(&outputLayout, input->channelCount);
        AVChannelLayout inputLayout;
        if (codec.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inputLayout, codec.ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inputLayout, &codec.ch_layout);
        SwrContext* raw = nullptr;
        result = swr_alloc_set_opts2(&raw, &outputLayout, AV_SAMPLE_FMT_FLT, codec.sample_rate, &inputLayout,
            codec.sample_fmt, codec.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inputLayout);
        av_channel_layout_uninit(&outputLayout);
        input->resampler.reset(raw);
        if (result < 0 || (result = swr_init(input->resampler.get())) < 0)
            return detail::ffmpegError(
                base::ErrorCode::Unsupported, result, what + " sends sound that cannot be convertedSound");
        return input;
    }

    // The decoded frame as float samples; none when it holds none.
    std::optional<AudioBuffer> convertedSound(AudioCaptureSession::Input& input, const AVFrame& frame)
    {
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

} // namespace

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
    stop();
    auto shared = std::make_shared<Shared>();
    // A generated sound's first buffer is owed from now, so settling the app waits for it to be due.
    if (m_device.isGenerated())
        shared->bufferOwed.emplace();
    m_shared = shared;
    WeakRef<AudioCaptureSession> weak = weak_from_this();
    m_thread = std::thread([shared, weak, device = m_device, input = std::move(m_input),
                               handler = std::move(handler)]() mutable {
        struct OwedBufferRelease {
            Shared& shared;
            ~OwedBufferRelease()
            {
                std::lock_guard lock(shared.mutex);
                shared.bufferOwed.reset();
            }
        } owedBufferRelease { *shared };
        if (!input) {
            auto reopened = openSoundInput(device, &shared->stopping);
            if (!reopened.hasValue()) {
                base::log("Sound input stopped: " + reopened.error().message);
                return;
            }
            input = std::move(reopened).value();
        }
        input->format->interrupt_callback.opaque = &shared->stopping;
        bool generated = device.isGenerated();
        // A generated sound's time, counted in samples: its stamps say nothing more.
        int64_t samplesRead = 0;
        auto packet = detail::makePacket();
        auto frame = detail::makeFrame();
        std::optional<base::Error> failure;
        while (!failure) {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->stopRequested)
                    return;
            }
            int result = av_read_frame(input->format.get(), packet.get());
            if (result == AVERROR(EAGAIN))
                continue;
            if (result < 0) {
                failure = result == AVERROR_EOF
                    ? base::makeError(base::ErrorCode::Io, "the sound input stopped sending sound")
                    : detail::ffmpegError(base::ErrorCode::Io, result, "the sound input stopped working");
                break;
            }
            if (packet->stream_index != input->streamIndex) {
                av_packet_unref(packet.get());
                continue;
            }
            result = avcodec_send_packet(input->codec.get(), packet.get());
            av_packet_unref(packet.get());
            if (result < 0 && result != AVERROR(EAGAIN)) {
                failure = detail::ffmpegError(base::ErrorCode::Decode, result, "the sound input cannot be decoded");
                break;
            }
            while ((result = avcodec_receive_frame(input->codec.get(), frame.get())) >= 0) {
                auto buffer = convertedSound(*input, *frame);
                if (!buffer)
                    continue;
                if (generated) {
                    Time time(samplesRead, buffer->sampleRate);
                    samplesRead += static_cast<int64_t>(buffer->frameCount());
                    std::unique_lock lock(shared->mutex);
                    shared->bufferLetThrough = false;
                    // Asked before the owed buffer is let go, so settling the app sees one or the other.
                    base::DispatchQueue::main().async([weak, shared, time] {
                        if (auto self = weak.lock(); self && self->m_shared == shared)
                            self->awaitBufferTime(time);
                    });
                    shared->bufferOwed.reset();
                    shared->wake.wait(lock, [&] { return shared->stopRequested || shared->bufferLetThrough; });
                    if (shared->stopRequested)
                        return;
                    buffer->presentationTime = Time::fromSeconds(shared->bufferClockTime, buffer->sampleRate);
                } else {
                    buffer->presentationTime
                        = Time::fromSeconds(base::RealClock::shared().now(), buffer->sampleRate) - buffer->duration();
                }
                handler(*buffer);
            }
            if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
                failure = detail::ffmpegError(base::ErrorCode::Decode, result, "the sound input cannot be decoded");
        }
        bool stopped = false;
        {
            std::lock_guard lock(shared->mutex);
            stopped = shared->stopRequested;
        }
        if (!stopped)
            base::log("Sound input stopped: " + failure->message);
    });
}

void AudioCaptureSession::stop()
{
    if (!m_shared)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopRequested = true;
        m_shared->stopping.store(true, std::memory_order_release);
        m_shared->bufferOwed.reset();
    }
    m_shared->wake.notify_all();
    detail::joinOnAWorker(std::move(m_thread));
    m_bufferTimer.stop();
    m_pacingStart.reset();
    m_shared.reset();
}

void AudioCaptureSession::awaitBufferTime(Time time)
{
    auto* loop = base::RunLoop::main();
    if (!loop)
        return;
    if (!m_pacingStart)
        m_pacingStart = std::make_pair(time, loop->now());
    double due = m_pacingStart->second + (time - m_pacingStart->first).seconds();
    m_bufferTimer.start(std::max(0.0, due - loop->now()), base::Timer::Repeats::No, [this, due] {
        if (!m_shared)
            return;
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->stopRequested)
                return;
            m_shared->bufferLetThrough = true;
            m_shared->bufferClockTime = due;
            m_shared->bufferOwed.emplace();
        }
        m_shared->wake.notify_all();
    });
}

} // namespace av
