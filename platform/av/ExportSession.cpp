/*
 * Turns a composition into a file by pulling pictures and sound from two sources and pushing them
 * into one writer. exportAsynchronously() claims the session and calls run() on a global queue;
 * run() picks the tracks, builds the sources, sets up the writer from the first picture and then
 * interleaves both streams until they run dry. The mutex guards the status and error, while
 * progress and the cancel flag are atomics that the loop uses without it. The output path, range
 * and video composition have no lock, so set them before exporting.
 */
#include "platform/av/ExportSession.h"

#include <cmath>
#include <limits>
#include <numeric>

#include "platform/av/Asset.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/Composition.h"
#include "platform/av/detail/AheadVideoSource.h"
#include "platform/av/detail/ComposedVideoSource.h"
#include "platform/av/detail/ExportAudioSource.h"
#include "platform/av/detail/TrackVideoSource.h"
#include "platform/av/detail/VideoEncoder.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"

namespace av {

namespace {

    struct EncoderChoice {
        int quality;
        const char* preset;
    };

    // Fixed rate factors and speeds standing in for the platform's quality presets.
    EncoderChoice encoderChoice(ExportSession::Preset preset)
    {
        // A lower rate factor keeps more detail and makes a larger file. MediumQuality leaves the
        // switch for the return below it.
        switch (preset) {
        case ExportSession::Preset::HighestQuality:
            return { 18, "fast" };
        case ExportSession::Preset::MediumQuality:
            break;
        }
        return { 23, "veryfast" };
    }

    // A track without segments, or with nothing but empty stretches, counts as having no media.
    bool hasMedia(const CompositionTrack& track)
    {
        for (const auto& segment : track.segments()) {
            if (!segment.isEmpty())
                return true;
        }
        return false;
    }

    // Null when no track of the type has media: run() then tries a blank video track, or exports
    // without sound.
    Ref<CompositionTrack> firstTrackWithMedia(const Composition& composition, MediaType type)
    {
        for (const auto& track : composition.tracksWithMediaType(type)) {
            if (hasMedia(*track))
                return track;
        }
        return nullptr;
    }

    // The Cancelled code matters: exportAsynchronously() reads it to tell a cancelled export from
    // a failed one.
    base::Error cancelledError()
    {
        return base::makeError(base::ErrorCode::Cancelled, "the export was cancelled");
    }

} // namespace

Ref<ExportSession> ExportSession::create(Ref<Composition> composition, Preset preset)
{
    return makeRef<ExportSession>(base::PassKey<ExportSession>(), std::move(composition), preset);
}

Ref<ExportSession> ExportSession::create(const Ref<Asset>& asset, Preset preset)
{
    // A null asset still gets a composition, because run() needs one to read.
    return create(asset ? Composition::fromAsset(asset) : Composition::create(), preset);
}

ExportSession::ExportSession(base::PassKey<ExportSession>, Ref<Composition> composition, Preset preset)
    : m_composition(std::move(composition))
    , m_preset(preset)
{
}

ExportSession::Status ExportSession::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::optional<base::Error> ExportSession::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

// Both fields change under one lock. Leaving out the error clears an earlier one.
void ExportSession::setStatus(Status status, std::optional<base::Error> error)
{
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_error = std::move(error);
}

base::Installed<ExportSession::FrameWritten, std::mutex>& ExportSession::frameWrittenHook()
{
    // One hook serves all sessions; it is built at the first call.
    static base::Installed<FrameWritten, std::mutex> hook;
    return hook;
}

void ExportSession::cancelExport()
{
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    // An export that has not begun is settled here, and its block will find the status changed and
    // skip run(). Once it is Exporting, only the flag is set: the loop in run() notices it, and
    // the status changes after the writer has been cancelled.
    if (m_status == Status::Unknown || m_status == Status::Waiting) {
        m_status = Status::Cancelled;
        m_error = cancelledError();
    }
}

void ExportSession::exportAsynchronously(std::function<void()> completionHandler)
{
    {
        std::lock_guard lock(m_mutex);
        // A session cancelled beforehand keeps its status, so it never becomes Waiting.
        if (m_status == Status::Unknown)
            m_status = Status::Waiting;
    }
    // The block holds a reference to the session, so the caller may drop its own before the export
    // ends.
    base::DispatchQueue::global().async([self = shared_from_this(), completionHandler = std::move(completionHandler)] {
        bool shouldRun = false;
        {
            std::lock_guard lock(self->m_mutex);
            // Testing and claiming happen under one lock: of several queued blocks only one finds
            // Waiting, and the others go straight to their handlers.
            shouldRun = self->m_status == Status::Waiting;
            if (shouldRun)
                self->m_status = Status::Exporting;
        }
        if (shouldRun) {
            base::Expected<void> result = self->run();
            if (result.hasValue()) {
                // Set before the status, so whoever sees Completed also reads a progress of 1; the
                // loop stops at 0.99.
                self->m_progress = 1;
                self->setStatus(Status::Completed);
            } else if (result.error().code == base::ErrorCode::Cancelled) {
                self->setStatus(Status::Cancelled, result.error());
            } else {
                self->setStatus(Status::Failed, result.error());
            }
        }
        // Called with the mutex released, since status() and error() lock it and it is not
        // recursive.
        if (completionHandler)
            completionHandler();
    });
}

// Runs without the mutex. The writer is created only after the setup has been checked and a first
// picture decoded, so a bad setup fails before any writer exists.
base::Expected<void> ExportSession::run()
{
    if (m_outputUrl.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "the export has no output file");
    Ref<CompositionTrack> videoTrack = firstTrackWithMedia(*m_composition, MediaType::Video);
    // A video composition draws empty stretches itself (its background, then its hook), so a track of
    // blank stretches is a video of its own: blank frames made at the render size.
    if (!videoTrack && m_videoComposition) {
        auto tracks = m_composition->tracksWithMediaType(MediaType::Video);
        if (!tracks.empty() && tracks.front()->duration() > Time::zero())
            videoTrack = tracks.front();
    }
    if (!videoTrack)
        return base::makeError(base::ErrorCode::NotFound, "there is no video to export");
    Ref<CompositionTrack> audioTrack = firstTrackWithMedia(*m_composition, MediaType::Audio);

    TimeRange whole { Time::zero(), m_composition->duration() };
    // With 10 s of composition, a request for 8 to 15 s becomes 8 to 10 s, and one for 12 to 15 s
    // is empty and refused.
    TimeRange range = m_timeRange ? m_timeRange->intersection(whole) : whole;
    if (range.isEmpty())
        return base::makeError(base::ErrorCode::InvalidArgument, "nothing to export: the time range is empty");

    gfx::Size size = m_videoComposition ? m_videoComposition->renderSize : videoTrack->naturalSize();
    gfx::IntSize renderSize { detail::evenDimension(static_cast<int>(std::lround(size.width))),
        detail::evenDimension(static_cast<int>(std::lround(size.height))) };
    // Tests the size before rounding: a width of 0.6 would round to 1 but is still refused.
    if (size.width < 1 || size.height < 1)
        return base::makeError(base::ErrorCode::InvalidArgument, "the render size is empty");

    std::unique_ptr<detail::ExportVideoSource> video;
    if (m_videoComposition) {
        ASSIGN_OR_RETURN(
            video, detail::ComposedVideoSource::create(m_composition, *m_videoComposition, range, renderSize));
    } else {
        video = std::make_unique<detail::TrackVideoSource>(videoTrack, range, renderSize);
    }
    // The next pictures are made while the encoder takes the current one.
    video = std::make_unique<detail::AheadVideoSource>(std::move(video), 2);

    std::unique_ptr<detail::ExportAudioSource> audio;
    AudioSettings audioSettings;
    if (audioTrack) {
        // The first piece whose source track can be found sets the sound format for the whole
        // file. A missing sample rate becomes 44100, and channels are held to one or two, so six
        // become two.
        for (const auto& segment : audioTrack->segments()) {
            if (segment.isEmpty())
                continue;
            if (std::optional<AssetTrack> source = segment.asset->trackWithId(segment.sourceTrackId)) {
                audioSettings.sampleRate = source->sampleRate > 0 ? source->sampleRate : 44100;
                audioSettings.channelCount = std::clamp(source->channelCount, 1, 2);
                break;
            }
        }
        // 64000 bits per second for each channel: 128000 for stereo.
        audioSettings.bitRate = 64000 * audioSettings.channelCount;
        audio = std::make_unique<detail::ExportAudioSource>(
            audioTrack, range, audioSettings.sampleRate, audioSettings.channelCount);
    }

    // The first picture decides the timescale, so the source's own frame times stay exact.
    ASSIGN_OR_RETURN(std::optional<detail::OutputVideoFrame> pendingVideo, video->next());
    if (!pendingVideo)
        return base::makeError(base::ErrorCode::Decode, "the source video has no frames in the range");

    ASSIGN_OR_RETURN(Ref<AssetWriter> writer, AssetWriter::create(m_outputUrl));
    EncoderChoice choice = encoderChoice(m_preset);
    VideoSettings videoSettings;
    videoSettings.width = renderSize.width;
    videoSettings.height = renderSize.height;
    videoSettings.quality = choice.quality;
    videoSettings.encoderPreset = choice.preset;
    if (m_videoComposition) {
        videoSettings.timescale = m_videoComposition->frameDuration.timescale;
        // Frames at a source track's own times land on whole centiseconds (GIF delays) and other 1/600 steps.
        if (m_videoComposition->sourceTrackIDForFrameTiming) {
            // The least common multiple lets both kinds of time be whole ticks: for scales of 90
            // and 600 it is 1800, with steps of 20 and 3 ticks. It is computed in 64 bits because
            // it may not fit in 32; then the finer of the two scales is used.
            int64_t common = std::lcm<int64_t>(videoSettings.timescale, Time::kPreferredTimescale);
            videoSettings.timescale = common <= std::numeric_limits<int32_t>::max()
                ? static_cast<int32_t>(common)
                : std::max(videoSettings.timescale, Time::kPreferredTimescale);
        }
        videoSettings.expectedFrameRate = 1 / m_videoComposition->frameDuration.seconds();
    } else {
        // A fine scale such as 30000 is kept; one below the preferred scale is raised to it.
        videoSettings.timescale = std::max(pendingVideo->time.timescale, Time::kPreferredTimescale);
        videoSettings.expectedFrameRate = 30;
    }
    ASSIGN_OR_RETURN(Ref<AssetWriterInput> videoInput, writer->addVideoInput(videoSettings));
    // A video composition renders the frames itself, so the track's transform applies only without
    // one.
    if (!m_videoComposition)
        videoInput->setTransform(videoTrack->preferredTransform());
    Ref<AssetWriterInput> audioInput;
    if (audio) {
        ASSIGN_OR_RETURN(audioInput, writer->addAudioInput(audioSettings));
    }
    writer->setShouldOptimizeForNetworkUse(m_optimizeForNetworkUse);
    RETURN_IF_ERROR(writer->startWriting());
    // Times in the file count from the start of the range, not of the composition.
    writer->startSession(Time::zero());

    std::optional<AudioBuffer> pendingAudio;
    bool audioDone = !audio;
    double total = range.duration.seconds();
    // Read once, so a hook installed during the export is not seen by it.
    auto frameWritten = frameWrittenHook().value();
    while (true) {
        // Checked once per picture or sound buffer, so a cancel waits for the step in progress.
        // One that arrives after the last step is not seen, and the export completes.
        if (m_cancelled) {
            writer->cancelWriting();
            return cancelledError();
        }
        // At most one sound buffer is held here. After the source runs out, audioDone keeps it
        // from being asked again.
        if (!pendingAudio && !audioDone) {
            ASSIGN_OR_RETURN(pendingAudio, audio->next());
            audioDone = !pendingAudio;
        }
        if (!pendingVideo && !pendingAudio)
            break;
        // Whichever stream is behind goes next, so the file interleaves without buffering much.
        if (pendingVideo && (!pendingAudio || pendingVideo->time <= pendingAudio->presentationTime)) {
            RETURN_IF_ERROR(videoInput->appendImage(*pendingVideo->image, pendingVideo->time));
            // Only pictures move the progress: one at 5 s of a 10 s range gives 0.5.
            m_progress = static_cast<float>(std::clamp(pendingVideo->time.seconds() / total, 0.0, 0.99));
            if (frameWritten)
                frameWritten(m_progress.load());
            ASSIGN_OR_RETURN(pendingVideo, video->next());
        } else {
            RETURN_IF_ERROR(audioInput->appendAudio(*pendingAudio));
            pendingAudio.reset();
        }
    }
    // Ends at the length of the range, not at the time of the last picture, which lies earlier.
    writer->endSession(range.duration);
    return writer->finishWriting();
}

} // namespace av
