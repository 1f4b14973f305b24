#include "platform/av/CaptureSession.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/AudioCaptureSession.h"
#include "platform/av/detail/DeviceInputs.h"
#include "platform/av/detail/Ffmpeg.h"
#include "platform/av/detail/FrameConverter.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"

namespace av {

namespace {

    // A recording taken from the device thread, for its taker to finish or cancel.
    struct DetachedRecording {
        Ref<AssetWriter> writer;
        // Where the last picture stops being shown; invalid when no picture was recorded.
        Time end;
        std::optional<base::Error> failure;
    };

} // namespace

// What the device thread and the main thread share.
struct CaptureSession::Shared {
    std::mutex mutex;
    gfx::IntSize frameSize;
    double frameRate { 30 };

    // The newest picture not yet shown; the main thread is told once per batch.
    Ref<gfx::Image> newest;
    bool showPending { false };

    // The recording in progress.
    Ref<AssetWriter> writer;
    Ref<AssetWriterInput> input;
    Ref<AssetWriterInput> audioInput;
    // Where the next sound buffer goes: sound is laid end to end from the first recorded picture. Sound that
    // comes before that picture waits for it.
    Time nextSound { Time::invalid() };
    std::vector<AudioBuffer> soundBeforePicture;
    std::optional<Time> recordStart;
    Time lastRecorded { Time::invalid() };
    std::optional<base::Error> recordFailure;
    std::atomic<double> recordedSeconds { 0 };
    // Held from startRecording until the recording's first picture is in (or it fails or is taken).
    std::optional<base::OutsideWork::Token> awaitingRecordedPicture;
    // A recording the device thread had to finish itself, for stopRecording to hand over.
    std::optional<base::Expected<std::filesystem::path>> finishedRecording;

    // Lock held. Lays the sound after what is recorded of it; a movie whose sound fails keeps its pictures.
    void recordSound(AudioBuffer buffer)
    {
        if (!audioInput || recordFailure)
            return;
        if (!recordStart) {
            // At most a few seconds, should the picture never come.
            if (soundBeforePicture.size() < 256)
                soundBeforePicture.push_back(std::move(buffer));
            return;
        }
        buffer.presentationTime = nextSound.isValid() ? nextSound : *recordStart;
        nextSound = buffer.presentationTime + buffer.duration();
        if (auto appended = audioInput->appendAudio(buffer); !appended.hasValue()) {
            base::log("Recording without sound: " + appended.error().message);
            audioInput = nullptr;
        }
    }

    // Lock held. Records the picture when a recording is in progress and the picture comes after what it holds.
    void recordPicture(const gfx::Image& image, Time time)
    {
        if (!input || recordFailure || (lastRecorded.isValid() && time <= lastRecorded))
            return;
        if (!recordStart) {
            writer->startSession(time);
            recordStart = time;
            for (auto& sound : std::exchange(soundBeforePicture, {}))
                recordSound(std::move(sound));
        }
        auto appended = input->appendImage(image, time);
        if (appended.hasValue()) {
            lastRecorded = time;
            // The picture just recorded is shown for a frame's time too.
            recordedSeconds = (time - *recordStart).seconds() + 1.0 / frameRate;
        } else {
            recordFailure = appended.error();
        }
        awaitingRecordedPicture.reset();
    }

    // Detaches the recording in progress; the caller finishes or cancels it.
    std::optional<DetachedRecording> takeRecording()
    {
        if (!writer)
            return std::nullopt;
        DetachedRecording taken { std::move(writer), lastRecorded, std::move(recordFailure) };
        if (taken.end.isValid())
            taken.end += Time::fromSeconds(1.0 / frameRate);
        writer = nullptr;
        input = nullptr;
        audioInput = nullptr;
        nextSound = Time::invalid();
        soundBeforePicture.clear();
        awaitingRecordedPicture.reset();
        recordStart.reset();
        lastRecorded = Time::invalid();
        recordFailure.reset();
        return taken;
    }
};

namespace {

    struct OpenedDevice {
        detail::InputFormatPtr format;
        detail::CodecContextPtr codec;
        int streamIndex { -1 };
    };

    CaptureSession::OpeningObservers& openingObservers()
    {
        static auto* observers = new CaptureSession::OpeningObservers;
        return *observers;
    }

    base::Expected<OpenedDevice> openDevice(const CaptureDevice& device, std::atomic<bool>* stopping)
    {
        std::string what = "the camera " + device.name;
        if (auto allowed = device.check(); !allowed.hasValue())
            return base::makeError(allowed.error().code, what + " cannot be opened: " + allowed.error().message);
        OpenedDevice opened;
        ASSIGN_OR_RETURN(opened.format, detail::openDeviceInput(device.format, device.name, stopping, what));
        AVFormatContext* context = opened.format.get();
        int result = avformat_find_stream_info(context, nullptr);
        if (result < 0)
            return detail::ffmpegError(base::ErrorCode::Io, result, what + " sends no picture");
        opened.streamIndex = detail::firstStreamOf(*context, AVMEDIA_TYPE_VIDEO);
        if (opened.streamIndex < 0)
            return base::makeError(base::ErrorCode::NotFound, what + " sends no picture");
        ASSIGN_OR_RETURN(opened.codec,
            detail::openDecoder(
                *context->streams[opened.streamIndex]->codecpar, "the camera's picture cannot be decoded"));
        return opened;
    }

    // A live camera hands pictures over as they are taken; a generated source would hand them all at once, so
    // each of its pictures waits for its time on the app's clock.
    bool keepsAppClock(const CaptureDevice& device)
    {
        return device.format == "lavfi";
    }

    base::Error stoppedError(int code)
    {
        if (code == AVERROR_EOF)
            return base::makeError(base::ErrorCode::Io, "the camera stopped sending pictures");
        return detail::ffmpegError(base::ErrorCode::Io, code, "the camera stopped working");
    }

    // Finishes a detached recording: the movie, or why there is none (its file is removed then).
    base::Expected<std::filesystem::path> finishRecording(DetachedRecording recording)
    {
        if (recording.failure) {
            recording.writer->cancelWriting();
            return *recording.failure;
        }
        if (!recording.end.isValid()) {
            recording.writer->cancelWriting();
            return base::makeError(base::ErrorCode::NotFound, "no picture was recorded");
        }
        recording.writer->endSession(recording.end);
        RETURN_IF_ERROR(recording.writer->finishWriting());
        return recording.writer->outputUrl();
    }

} // namespace

Ref<CaptureSession> CaptureSession::create(CaptureDevice device)
{
    return makeRef<CaptureSession>(base::PassKey<CaptureSession>(), std::move(device));
}

CaptureSession::OpeningObservers::Registration CaptureSession::installOpeningObserverForTesting(
    std::function<void()> observer)
{
    return openingObservers().install(std::move(observer));
}

CaptureSession::CaptureSession(base::PassKey<CaptureSession>, CaptureDevice device)
    : m_device(std::move(device))
{
}

CaptureSession::~CaptureSession()
{
    stop();
}

void CaptureSession::stopSound()
{
    if (m_sound)
        m_sound->stop();
    m_sound = nullptr;
}

gfx::IntSize CaptureSession::frameSize() const
{
    if (!m_shared)
        return {};
    std::lock_guard lock(m_shared->mutex);
    return m_shared->frameSize;
}

void CaptureSession::start(std::function<void(base::Expected<void>)> opened)
{
    stop();
    m_opened = std::move(opened);
    m_awaitingFirstPicture.emplace();
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    bool live = !keepsAppClock(m_device);
    // The calls to the main thread are dropped once the reading stops, which this session's end does first.
    m_reading.start(live ? detail::DeviceReading::Pacing::Live : detail::DeviceReading::Pacing::AppClock,
        detail::DeviceReading::FirstItem::NotAwaited,
        [this, shared, device = m_device, live](detail::DeviceReading::Thread& thread) {
            if (auto observer = openingObservers().value())
                observer();
            auto opened = openDevice(device, thread.stopping());
            if (!opened.hasValue()) {
                thread.toMain([this, error = opened.error()] { didOpen(error); });
                return;
            }
            auto& codec = *opened.value().codec;
            AVStream* stream = opened.value().format->streams[opened.value().streamIndex];
            {
                std::lock_guard lock(shared->mutex);
                shared->frameSize = { codec.width, codec.height };
                if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
                    shared->frameRate = av_q2d(stream->avg_frame_rate);
            }
            thread.toMain([this] { didOpen({}); });

            detail::FrameConverter converter;
            auto failure = thread.decodeUntilStopped(
                *opened.value().format, opened.value().streamIndex, codec, [&](AVFrame& frame) {
                    Time time = detail::timeFromTimestamp(frame.best_effort_timestamp, stream->time_base);
                    auto image = converter.toImage(frame);
                    if (!image.hasValue() || !time.isValid())
                        return true;
                    if (!live && !thread.awaitItemTime(time))
                        return false;
                    std::lock_guard lock(shared->mutex);
                    shared->recordPicture(*image.value(), time);
                    shared->newest = image.value();
                    if (!shared->showPending) {
                        shared->showPending = true;
                        thread.toMain([this] { showNewestFrame(); });
                    }
                    return true;
                });
            if (!failure)
                return;
            // The device is gone: keep what was recorded before telling anyone.
            std::optional<DetachedRecording> recording;
            {
                std::lock_guard lock(shared->mutex);
                recording = shared->takeRecording();
            }
            if (recording) {
                auto finished = finishRecording(std::move(*recording));
                std::lock_guard lock(shared->mutex);
                shared->finishedRecording = std::move(finished);
            }
            thread.toMain([this, error = stoppedError(failure->code)] { didInterrupt(error); });
        });
}

void CaptureSession::stop()
{
    stopSound();
    if (!m_shared)
        return;
    m_reading.stop();
    std::optional<DetachedRecording> abandoned;
    {
        std::lock_guard lock(m_shared->mutex);
        abandoned = m_shared->takeRecording();
    }
    if (abandoned)
        abandoned->writer->cancelWriting();
    m_shared.reset();
    m_awaitingFirstPicture.reset();
}

void CaptureSession::didOpen(base::Expected<void> result)
{
    bool failed = !result.hasValue();
    if (auto opened = std::move(m_opened))
        opened(std::move(result));
    // No picture will come.
    if (failed)
        m_awaitingFirstPicture.reset();
}

void CaptureSession::showNewestFrame()
{
    if (!m_shared)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->showPending = false;
        if (!m_shared->newest)
            return;
        m_currentImage = std::move(m_shared->newest);
    }
    if (m_frameObserver)
        m_frameObserver(m_currentImage);
    m_awaitingFirstPicture.reset();
}

void CaptureSession::didInterrupt(const base::Error& error)
{
    stopSound();
    if (m_interruptionHandler)
        m_interruptionHandler(error);
    m_awaitingFirstPicture.reset();
}

base::Expected<void> CaptureSession::startRecording(const std::filesystem::path& path)
{
    if (!m_shared)
        return base::makeError(base::ErrorCode::InvalidArgument, "the camera is not running");
    gfx::IntSize size;
    double frameRate;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->writer)
            return base::makeError(base::ErrorCode::InvalidArgument, "the camera is already recording");
        size = m_shared->frameSize;
        frameRate = m_shared->frameRate;
    }
    if (size.isEmpty())
        return base::makeError(base::ErrorCode::InvalidArgument, "the camera has not sent a picture yet");
    ASSIGN_OR_RETURN(Ref<AssetWriter> writer, AssetWriter::create(path));
    VideoSettings settings;
    settings.width = size.width;
    settings.height = size.height;
    settings.expectedFrameRate = frameRate;
    ASSIGN_OR_RETURN(Ref<AssetWriterInput> input, writer->addVideoInput(settings));
    stopSound();
    Ref<AssetWriterInput> audioInput;
    auto sound = AudioCaptureSession::open(m_soundInputs ? m_soundInputs() : std::vector<AudioCaptureDevice> {});
    if (sound.hasValue()) {
        AudioSettings audio;
        audio.sampleRate = sound.value()->sampleRate();
        audio.channelCount = sound.value()->channelCount();
        audio.bitRate = 64000 * audio.channelCount;
        auto added = writer->addAudioInput(audio);
        if (added.hasValue()) {
            audioInput = added.value();
            m_sound = sound.value();
        }
    } else {
        base::log("Recording without sound: " + sound.error().message);
    }
    RETURN_IF_ERROR(writer->startWriting());
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->finishedRecording.reset();
        m_shared->recordedSeconds = 0;
        m_shared->writer = std::move(writer);
        m_shared->input = std::move(input);
        m_shared->audioInput = std::move(audioInput);
        m_shared->awaitingRecordedPicture.emplace();
    }
    if (m_sound) {
        m_sound->start([shared = m_shared](const AudioBuffer& buffer) {
            std::lock_guard lock(shared->mutex);
            shared->recordSound(buffer);
        });
    }
    if (keepsAppClock(m_device)) {
        // The recording starts with the picture that is coming, at once rather than at its time, so that
        // settling the app has a first recorded picture to wait for without the clock moving.
        m_reading.letNextGoAtOnce();
    }
    return {};
}

bool CaptureSession::isRecording() const
{
    if (!m_shared)
        return false;
    std::lock_guard lock(m_shared->mutex);
    return m_shared->writer != nullptr;
}

double CaptureSession::recordedSeconds() const
{
    return m_shared ? m_shared->recordedSeconds.load() : 0;
}

void CaptureSession::stopRecording(std::function<void(base::Expected<std::filesystem::path>)> completion)
{
    stopSound();
    std::optional<DetachedRecording> recording;
    std::optional<base::Expected<std::filesystem::path>> finished;
    if (m_shared) {
        std::lock_guard lock(m_shared->mutex);
        recording = m_shared->takeRecording();
        finished = std::move(m_shared->finishedRecording);
        m_shared->finishedRecording.reset();
    }
    if (!recording) {
        auto result = finished ? std::move(*finished)
                               : base::Expected<std::filesystem::path>(
                                   base::makeError(base::ErrorCode::InvalidArgument, "the camera is not recording"));
        base::DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
        return;
    }
    // Writing the index can take a moment on a long movie: off the main thread.
    base::DispatchQueue::global().async([recording = std::move(*recording),
                                            completion = std::move(completion)]() mutable {
        auto result = finishRecording(std::move(recording));
        base::DispatchQueue::main().async([completion = std::move(completion), result = std::move(result)]() mutable {
            completion(std::move(result));
        });
    });
}

} // namespace av
