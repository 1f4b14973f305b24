/*
 * Encodes appended pictures and PCM and muxes them into one movie file, as a state machine guarded
 * by a single mutex. Inputs are added while the status is Unknown, startWriting builds an encoder
 * and a stream for each and opens the file, and the append calls then turn source times into ticks
 * or samples counted from the session start. Encoded packets reach the file through a sink handed
 * to the encoder. Finishing drains the encoders before it completes the file. Completed, Failed
 * and Cancelled are final, and reaching one of them releases the encoders and the file.
 */
#include "platform/av/AssetWriter.h"

#include "platform/av/AssetWriterInput.h"
#include "platform/av/AudioBuffer.h"
#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/AudioEncoder.h"
#include "platform/av/detail/FileCommit.h"
#include "platform/av/detail/OutputFile.h"
#include "platform/av/detail/StreamInfo.h"
#include "platform/av/detail/VideoEncoder.h"
#include "platform/base/DispatchQueue.h"

namespace av {

// The state behind m_mutex. The encoders and the file are created by startWriting and released
// again on completion, failure or cancellation, so the stream and codec pointers mean something
// only while the status is Writing.
struct AssetWriter::Impl {
    Status status { Status::Unknown };
    std::optional<base::Error> error;
    std::unique_ptr<detail::OutputFile> file;

    std::optional<VideoSettings> videoSettings;
    std::optional<AudioSettings> audioSettings;
    Ref<AssetWriterInput> videoInput;
    Ref<AssetWriterInput> audioInput;

    std::unique_ptr<detail::VideoEncoder> videoEncoder;
    std::unique_ptr<detail::AudioEncoder> audioEncoder;
    AVStream* videoStream { nullptr };
    AVStream* audioStream { nullptr };

    // Invalid until startSession gives a valid time, and appends are refused until then. An
    // invalid end means the session is open-ended.
    Time sessionStart { Time::invalid() };
    Time sessionEnd { Time::invalid() };
    // Counted in the video codec's time base from the session start. It is compared only once
    // hasVideoFrame is set: a first frame at the session start has timestamp 0, which would
    // otherwise be refused as not later than the initial 0.
    int64_t lastVideoTimestamp { 0 };
    bool hasVideoFrame { false };

    // The sink keeps a reference to the stream member and a raw codec pointer, so it must not
    // outlive this struct or the encoder that owns the codec. It takes no lock itself, as the
    // append and finish calls that pass it on already hold m_mutex.
    detail::PacketSink sinkFor(AVStream*& stream, AVCodecContext* codec)
    {
        return [this, &stream, codec](AVPacket& packet) { return file->write(packet, stream, codec->time_base); };
    }
};

base::Expected<Ref<AssetWriter>> AssetWriter::create(const std::filesystem::path& outputUrl)
{
    // A path that cannot be used is reported here, before a writer exists. The file itself is not
    // created until startWriting.
    RETURN_IF_ERROR(detail::checkNewOutputPath(outputUrl));
    return makeRef<AssetWriter>(base::PassKey<AssetWriter>(), outputUrl);
}

AssetWriter::AssetWriter(base::PassKey<AssetWriter>, std::filesystem::path outputUrl)
    : m_outputUrl(std::move(outputUrl))
    , m_impl(std::make_unique<Impl>())
{
}

AssetWriter::~AssetWriter()
{
    // Drops an unfinished writing. After completion or failure this changes nothing, because
    // cancelWriting leaves final states alone.
    cancelWriting();
}

base::Expected<Ref<AssetWriterInput>> AssetWriter::addVideoInput(const VideoSettings& settings)
{
    std::lock_guard lock(m_mutex);
    if (m_impl->status != Status::Unknown || m_impl->videoInput)
        return base::makeError(base::ErrorCode::InvalidArgument, "one video input can be added, before writing");
    if (settings.width <= 0 || settings.height <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "a video input needs a width and height");
    m_impl->videoSettings = settings;
    // The writer owns the input, so the input gets a weak reference back; a strong one would keep
    // both alive for good.
    m_impl->videoInput = makeRef<AssetWriterInput>(base::PassKey<AssetWriter>(), weak_from_this(), MediaType::Video);
    return m_impl->videoInput;
}

base::Expected<Ref<AssetWriterInput>> AssetWriter::addAudioInput(const AudioSettings& settings)
{
    std::lock_guard lock(m_mutex);
    if (m_impl->status != Status::Unknown || m_impl->audioInput)
        return base::makeError(base::ErrorCode::InvalidArgument, "one audio input can be added, before writing");
    if (settings.sampleRate <= 0 || settings.channelCount <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "an audio input needs a sample rate and channels");
    m_impl->audioSettings = settings;
    m_impl->audioInput = makeRef<AssetWriterInput>(base::PassKey<AssetWriter>(), weak_from_this(), MediaType::Audio);
    return m_impl->audioInput;
}

// Ends the writing for good: records the reason, then releases the encoders and the file. Call it
// with m_mutex held, since it takes no lock. It hands the reason back so that callers can fail and
// return in one statement.
base::Expected<void> AssetWriter::failWith(base::Error reason)
{
    m_impl->status = Status::Failed;
    m_impl->error = reason;
    m_impl->videoEncoder.reset();
    m_impl->audioEncoder.reset();
    m_impl->file.reset();
    return reason;
}

base::Expected<void> AssetWriter::startWriting()
{
    std::lock_guard lock(m_mutex);
    Impl& impl = *m_impl;
    if (impl.status != Status::Unknown)
        return base::makeError(base::ErrorCode::InvalidArgument, "the writer has started already");
    if (!impl.videoInput && !impl.audioInput)
        return base::makeError(base::ErrorCode::InvalidArgument, "the writer has no inputs");
    // The lambda gathers the early returns of the macros in one place, so that a failure at any
    // step goes through failWith and half-built encoders or files are released.
    auto started = [&]() -> base::Expected<void> {
        ASSIGN_OR_RETURN(impl.file, detail::OutputFile::create(m_outputUrl));
        bool globalHeader = impl.file->needsGlobalHeaders();
        if (impl.videoSettings) {
            ASSIGN_OR_RETURN(impl.videoEncoder, detail::VideoEncoder::create(*impl.videoSettings, globalHeader));
            ASSIGN_OR_RETURN(impl.videoStream, impl.file->addStream(*impl.videoEncoder->context()));
            // The transform is read once, here, so a later setTransform does not reach the file.
            // This takes the input's mutex while holding the writer's; input methods must
            // therefore not call into the writer with their own mutex held, or the two could
            // deadlock.
            gfx::AffineTransform transform = impl.videoInput->transform();
            if (!transform.isIdentity()) {
                int32_t matrix[9];
                detail::fillDisplayMatrix(transform, matrix);
                impl.file->setDisplayMatrix(impl.videoStream, matrix);
            }
        }
        if (impl.audioSettings) {
            ASSIGN_OR_RETURN(impl.audioEncoder, detail::AudioEncoder::create(*impl.audioSettings, globalHeader));
            ASSIGN_OR_RETURN(impl.audioStream, impl.file->addStream(*impl.audioEncoder->context()));
        }
        // Opening comes last, when both streams and the display matrix are in place.
        return impl.file->open(m_optimizeForNetworkUse);
    }();
    if (!started.hasValue())
        return failWith(started.error());
    impl.status = Status::Writing;
    return {};
}

void AssetWriter::startSession(Time sourceTime)
{
    std::lock_guard lock(m_mutex);
    // The first valid time wins and later calls are ignored, since timestamps already handed to
    // the encoders count from it.
    if (!m_impl->sessionStart.isValid() && sourceTime.isValid())
        m_impl->sessionStart = sourceTime;
}

void AssetWriter::endSession(Time sourceTime)
{
    std::lock_guard lock(m_mutex);
    // Here the last valid time wins. Audio is cut against the value in force when it is appended,
    // so set the end before appending audio that may run past it; the video encoder receives it in
    // finishWriting.
    if (sourceTime.isValid())
        m_impl->sessionEnd = sourceTime;
}

bool AssetWriter::isWriting(base::PassKey<AssetWriterInput>) const
{
    std::lock_guard lock(m_mutex);
    return m_impl->status == Status::Writing;
}

base::Expected<void> AssetWriter::appendVideo(base::PassKey<AssetWriterInput>, const uint8_t* pixels,
    size_t bytesPerRow, gfx::IntSize size, VideoPixelFormat format, Time time)
{
    std::lock_guard lock(m_mutex);
    Impl& impl = *m_impl;
    // Calls made in the wrong state return an error and leave the status as it is. A bad frame
    // time or an encoder error further down fails the whole writing.
    if (impl.status != Status::Writing || !impl.videoEncoder)
        return base::makeError(base::ErrorCode::InvalidArgument, "the writer is not writing video");
    if (!impl.sessionStart.isValid())
        return base::makeError(base::ErrorCode::InvalidArgument, "start the session before appending");
    if (!time.isValid() || time < impl.sessionStart)
        return failWith(base::makeError(base::ErrorCode::InvalidArgument, "a video frame lies before the session"));
    AVCodecContext* codec = impl.videoEncoder->context();
    // Order is checked in encoder ticks rather than in source times, so two different times less
    // than a tick apart can land on the same timestamp, and the second is then refused.
    int64_t timestamp = detail::timestampFromTime(time - impl.sessionStart, codec->time_base);
    if (impl.hasVideoFrame && timestamp <= impl.lastVideoTimestamp)
        return failWith(base::makeError(base::ErrorCode::InvalidArgument,
            "video frame times must increase (" + time.toString() + " after a later frame)"));
    AVPixelFormat pixelFormat = format == VideoPixelFormat::BGRA ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA;
    auto encoded = impl.videoEncoder->encode(
        pixels, bytesPerRow, size, pixelFormat, timestamp, impl.sinkFor(impl.videoStream, codec));
    if (!encoded.hasValue())
        return failWith(encoded.error());
    impl.hasVideoFrame = true;
    impl.lastVideoTimestamp = timestamp;
    return {};
}

base::Expected<void> AssetWriter::appendAudio(base::PassKey<AssetWriterInput>, const AudioBuffer& buffer)
{
    std::lock_guard lock(m_mutex);
    Impl& impl = *m_impl;
    if (impl.status != Status::Writing || !impl.audioEncoder)
        return base::makeError(base::ErrorCode::InvalidArgument, "the writer is not writing audio");
    if (!impl.sessionStart.isValid())
        return base::makeError(base::ErrorCode::InvalidArgument, "start the session before appending");
    if (!buffer.presentationTime.isValid() || buffer.sampleRate <= 0 || buffer.channelCount <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "an audio buffer needs a time, rate and channels");
    // Audio before the session start is cut off; so is audio after its end.
    // Without an end, one no recording reaches (about 35,000 years), small enough that counted in samples at any
    // rate it cannot overflow.
    Time end = impl.sessionEnd.isValid() ? impl.sessionEnd : Time(int64_t(1) << 40, 1);
    // The trimmed copy is what gets encoded, so its presentation time, not the buffer's, gives the
    // position in the file.
    std::optional<AudioBuffer> kept
        = detail::trimAudioBuffer(buffer, TimeRange::fromStartToEnd(impl.sessionStart, end));
    // When trimming leaves nothing the call still succeeds, whereas a video frame before the
    // session start fails the writing.
    if (!kept)
        return {};
    AVCodecContext* codec = impl.audioEncoder->context();
    // The position in samples from the session start, at the codec's rate. With a session starting
    // at 2 s and kept audio starting at 2.5 s, a 48000 Hz codec gets 24000.
    int64_t firstSample = (kept->presentationTime - impl.sessionStart).convertScale(codec->sample_rate).value;
    auto encoded = impl.audioEncoder->encode(*kept, firstSample, impl.sinkFor(impl.audioStream, codec));
    if (!encoded.hasValue())
        return failWith(encoded.error());
    return {};
}

base::Expected<void> AssetWriter::finishWriting()
{
    // The inputs are marked with the writer's mutex released. An append that passed its finished
    // check just before may still get in ahead of the second lock, and is then encoded normally;
    // after that lock it finds the status no longer Writing. Marking also precedes the status
    // check, so a refused call leaves the inputs finished too.
    Ref<AssetWriterInput> videoInput;
    Ref<AssetWriterInput> audioInput;
    {
        std::lock_guard lock(m_mutex);
        videoInput = m_impl->videoInput;
        audioInput = m_impl->audioInput;
    }
    if (videoInput)
        videoInput->markAsFinished();
    if (audioInput)
        audioInput->markAsFinished();

    std::lock_guard lock(m_mutex);
    Impl& impl = *m_impl;
    if (impl.status != Status::Writing)
        return base::makeError(base::ErrorCode::InvalidArgument, "the writer is not writing");
    // A writer with audio alone has no video encoder and passes this check.
    if (impl.videoEncoder && !impl.hasVideoFrame)
        return failWith(base::makeError(base::ErrorCode::Encode, "no video frames were written"));
    if (impl.videoEncoder) {
        // The end goes to the encoder as ticks from the session start: a session from 2 s to 5 s
        // with a time base of 1/30 gives 90. Without both times the encoder is given no end.
        std::optional<int64_t> end;
        if (impl.sessionEnd.isValid() && impl.sessionStart.isValid())
            end = detail::timestampFromTime(
                impl.sessionEnd - impl.sessionStart, impl.videoEncoder->context()->time_base);
        auto finished = impl.videoEncoder->finish(end, impl.sinkFor(impl.videoStream, impl.videoEncoder->context()));
        if (!finished.hasValue())
            return failWith(finished.error());
    }
    if (impl.audioEncoder) {
        auto finished = impl.audioEncoder->finish(impl.sinkFor(impl.audioStream, impl.audioEncoder->context()));
        if (!finished.hasValue())
            return failWith(finished.error());
    }
    // Both encoders have to be drained first, because their last packets are still written to this
    // file.
    auto written = impl.file->finish();
    if (!written.hasValue())
        return failWith(written.error());
    impl.status = Status::Completed;
    impl.videoEncoder.reset();
    impl.audioEncoder.reset();
    impl.file.reset();
    return {};
}

void AssetWriter::finishWriting(std::function<void()> completionHandler)
{
    // The captured reference keeps the writer alive until the handler has run. The result is
    // dropped, and the handler runs with the mutex released, so it can call status() and error().
    base::DispatchQueue::global().async([self = shared_from_this(), completionHandler = std::move(completionHandler)] {
        (void)self->finishWriting();
        if (completionHandler)
            completionHandler();
    });
}

void AssetWriter::cancelWriting()
{
    std::lock_guard lock(m_mutex);
    // Cancelling before startWriting counts as well: the status leaves Unknown, so the writer can
    // no longer be started. An append in progress holds the mutex and completes first.
    if (m_impl->status != Status::Writing && m_impl->status != Status::Unknown)
        return;
    m_impl->status = Status::Cancelled;
    m_impl->videoEncoder.reset();
    m_impl->audioEncoder.reset();
    m_impl->file.reset();
}

AssetWriter::Status AssetWriter::status() const
{
    std::lock_guard lock(m_mutex);
    return m_impl->status;
}

std::optional<base::Error> AssetWriter::error() const
{
    std::lock_guard lock(m_mutex);
    return m_impl->error;
}

} // namespace av
