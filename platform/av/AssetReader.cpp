/*
 * Reads one movie's first video and first audio track as decoded frames and buffers within a time
 * range. Outputs and range are set first, then startReading opens the file and creates the
 * decoders, and the copy calls pull items on demand: a decoder asks nextPacket for input, which
 * reads the shared file and queues packets by output. One mutex covers this state, and the status
 * decides what each call may do. Reading ends once every added output has ended, or on failure or
 * cancellation, and the decoders and file are released at that point.
 */
#include "platform/av/AssetReader.h"

#include <deque>
#include <mutex>

#include "platform/av/Asset.h"
#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/FrameConverter.h"
#include "platform/av/detail/MediaFile.h"
#include "platform/av/detail/VideoDecoder.h"

namespace av {

namespace {

    struct Output {
        // Compared with each packet's stream_index to route it; taken from the track's id when the
        // output is added.
        int streamIndex { -1 };
        std::deque<detail::PacketPtr> queue;
        // The packet the decoder is working on; kept alive until it asks for the next.
        detail::PacketPtr current;
        // Set once the range end or the last item is reached; later packets of this stream are
        // then no longer queued.
        bool ended { false };
    };

} // namespace

// The methods here take no lock: the public methods call them with the mutex already held, and
// locking it again would deadlock.
struct AssetReader::Impl {
    Ref<Asset> asset;
    mutable std::mutex mutex;
    TimeRange timeRange;
    // Moves from Unknown to Reading, then to Completed, Failed or Cancelled; Unknown can also go
    // straight to Cancelled. The last three are final, so a reader serves one pass only.
    Status status { Status::Unknown };
    // Filled only by fail(); stays empty after completion or cancellation.
    std::optional<base::Error> error;
    std::optional<Output> video;
    std::optional<Output> audio;
    VideoPixelFormat pixelFormat { VideoPixelFormat::BGRA };
    int audioRate { 0 };
    int audioChannels { 0 };
    // Declared before the decoders created from it, so that it is destroyed after them.
    std::unique_ptr<detail::MediaFile> file;
    std::unique_ptr<detail::VideoDecoder> videoDecoder;
    std::unique_ptr<detail::AudioDecoder> audioDecoder;
    detail::FrameConverter converter;
    detail::PacketPtr readBuffer { detail::makePacket() };
    bool fileEnded { false };
    // For copyVideoFrameAt: the frame on screen at the last time asked, its conversion once made, and the
    // frame after it.
    std::optional<detail::DecodedVideoFrame> shownVideo;
    std::optional<VideoFrame> shownVideoFrame;
    std::optional<detail::DecodedVideoFrame> followingVideo;

    // Gives the output its next packet, reading the file only when its queue is empty. The pointer
    // stays valid until the next call for the same output or until that output ends. Null means
    // that no packets are left, and repeated calls keep returning it without touching the file.
    base::Expected<const AVPacket*> nextPacket(Output& output)
    {
        output.current.reset();
        while (output.queue.empty()) {
            if (fileEnded)
                return nullptr;
            ASSIGN_OR_RETURN(bool read, file->readPacket(*readBuffer));
            if (!read) {
                fileEnded = true;
                return nullptr;
            }
            // Packets of the other output wait in its queue until it asks for them.
            for (Output* candidate : { video ? &*video : nullptr, audio ? &*audio : nullptr }) {
                if (candidate && candidate->streamIndex == readBuffer->stream_index && !candidate->ended) {
                    candidate->queue.push_back(detail::makePacket());
                    av_packet_move_ref(candidate->queue.back().get(), readBuffer.get());
                }
            }
        }
        output.current = std::move(output.queue.front());
        output.queue.pop_front();
        return output.current.get();
    }

    // Acts only while reading, so the first error is kept and a cancelled or completed reader
    // doesn't turn into a failed one.
    void fail(base::Error reason)
    {
        if (status != Status::Reading)
            return;
        status = Status::Failed;
        error = std::move(reason);
        videoDecoder.reset();
        audioDecoder.reset();
        file.reset();
    }

    // Decodes until `accept` yields a result, the output reaches the range end, or reading fails.
    // `accept` returns nothing to skip a decoded item, or to stop after it has called fail().
    template<typename Result, typename Decoder, typename Accept>
    std::optional<Result> decodeNext(Output& output, Decoder& decoder, Accept&& accept)
    {
        auto source = [&]() { return nextPacket(output); };
        // The status is tested before each use of the decoder because fail(), when called from
        // accept, has destroyed the object this reference names.
        while (status == Status::Reading) {
            auto decoded = decoder.next(source);
            if (!decoded.hasValue()) {
                fail(decoded.error());
                return std::nullopt;
            }
            // The range end is exclusive: with a range of 2 s to 5 s, an item at exactly 5 s ends
            // the output and is dropped.
            if (!decoded.value() || decoded.value()->presentationTime >= timeRange.end()) {
                outputDidEnd(output);
                return std::nullopt;
            }
            if (std::optional<Result> result = accept(std::move(*decoded.value())))
                return result;
        }
        return std::nullopt;
    }

    // The next video frame that overlaps the range, not converted.
    std::optional<detail::DecodedVideoFrame> decodeVideo()
    {
        // The decoder dereferenced below exists only while reading, so this test must come first.
        if (status != Status::Reading || !video || video->ended)
            return std::nullopt;
        // With a start of 2 s, a frame at 1.96 s lasting 0.04 s ends at the start and is skipped,
        // while one at 1.98 s is kept. It keeps its own time, so the first frame may be stamped
        // before the range.
        return decodeNext<detail::DecodedVideoFrame>(
            *video, *videoDecoder, [&](detail::DecodedVideoFrame&& frame) -> std::optional<detail::DecodedVideoFrame> {
                // Frames shown before the range starts are skipped; the one on screen at its start is kept.
                if (frame.presentationTime + frame.duration <= timeRange.start)
                    return std::nullopt;
                return std::move(frame);
            });
    }

    // BGRA frames are wrapped as images; any other requested format is delivered as RGBA pixels. A
    // failed conversion ends the whole reading, audio included.
    std::optional<VideoFrame> convert(const detail::DecodedVideoFrame& frame)
    {
        if (pixelFormat == VideoPixelFormat::BGRA) {
            auto image = converter.toImage(*frame.frame);
            if (!image.hasValue()) {
                fail(image.error());
                return std::nullopt;
            }
            return VideoFrame::fromImage(std::move(image.value()), frame.presentationTime, frame.duration);
        }
        auto pixels = converter.toPixels(*frame.frame, AV_PIX_FMT_RGBA);
        if (!pixels.hasValue()) {
            fail(pixels.error());
            return std::nullopt;
        }
        return VideoFrame::fromPixels(std::move(pixels.value()), { frame.frame->width, frame.frame->height },
            frame.presentationTime, frame.duration);
    }

    // The reader completes only when both outputs have ended, an output that was not added
    // counting as ended. With video done and audio still running, the file and both decoders stay.
    void outputDidEnd(Output& output)
    {
        output.ended = true;
        output.queue.clear();
        output.current.reset();
        if ((!video || video->ended) && (!audio || audio->ended) && status == Status::Reading) {
            status = Status::Completed;
            videoDecoder.reset();
            audioDecoder.reset();
            file.reset();
        }
    }
};

base::Expected<Ref<AssetReader>> AssetReader::create(Ref<Asset> asset)
{
    if (!asset)
        return base::makeError(base::ErrorCode::InvalidArgument, "an asset reader needs an asset");
    return makeRef<AssetReader>(base::PassKey<AssetReader>(), std::move(asset));
}

AssetReader::AssetReader(base::PassKey<AssetReader>, Ref<Asset> asset)
    : m_impl(std::make_unique<Impl>())
{
    // The range defaults to the whole asset; the duration must be read before the next line moves
    // the asset away.
    m_impl->timeRange = { Time::zero(), asset->duration() };
    m_impl->asset = std::move(asset);
}

AssetReader::~AssetReader() = default;

void AssetReader::setTimeRange(TimeRange range)
{
    std::lock_guard lock(m_impl->mutex);
    // A call after reading has started, or with an invalid range, is ignored without an error.
    if (m_impl->status == Status::Unknown && range.isValid())
        m_impl->timeRange = range;
}

base::Expected<void> AssetReader::addVideoOutput(VideoPixelFormat format)
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->status != Status::Unknown || m_impl->video)
        return base::makeError(base::ErrorCode::InvalidArgument, "the video output can be added once, before reading");
    std::optional<AssetTrack> track = m_impl->asset->firstTrack(MediaType::Video);
    if (!track)
        return base::makeError(base::ErrorCode::NotFound, "the asset has no video track");
    m_impl->video.emplace();
    // Track ids serve as stream indexes here; startReading compares them with the file's stream
    // numbers.
    m_impl->video->streamIndex = track->trackId;
    m_impl->pixelFormat = format;
    return {};
}

base::Expected<void> AssetReader::addAudioOutput(int sampleRate, int channelCount)
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->status != Status::Unknown || m_impl->audio)
        return base::makeError(base::ErrorCode::InvalidArgument, "the audio output can be added once, before reading");
    std::optional<AssetTrack> track = m_impl->asset->firstTrack(MediaType::Audio);
    if (!track)
        return base::makeError(base::ErrorCode::NotFound, "the asset has no audio track");
    m_impl->audio.emplace();
    m_impl->audio->streamIndex = track->trackId;
    m_impl->audioRate = std::max(sampleRate, 0);
    m_impl->audioChannels = std::max(channelCount, 0);
    return {};
}

base::Expected<void> AssetReader::startReading()
{
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (impl.status != Status::Unknown)
        return base::makeError(base::ErrorCode::InvalidArgument, "the reader has started already");
    if (!impl.video && !impl.audio)
        return base::makeError(base::ErrorCode::InvalidArgument, "the reader has no outputs");
    // Set before opening because fail() ignores errors in any other state; a file that can't be
    // opened would otherwise leave no trace in status() or error().
    impl.status = Status::Reading;

    // The lambda catches the early returns of the macros, so that every opening error passes
    // through the single fail() below.
    auto opened = [&]() -> base::Expected<void> {
        ASSIGN_OR_RETURN(impl.file, detail::MediaFile::open(impl.asset->url()));
        for (int index = 0; index < impl.file->streamCount(); ++index) {
            bool used
                = (impl.video && impl.video->streamIndex == index) || (impl.audio && impl.audio->streamIndex == index);
            // Makes the demuxer drop packets of streams that no output wants.
            impl.file->stream(index)->discard = used ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        }
        if (impl.video) {
            ASSIGN_OR_RETURN(impl.videoDecoder, detail::VideoDecoder::create(*impl.file, impl.video->streamIndex));
        }
        if (impl.audio) {
            ASSIGN_OR_RETURN(impl.audioDecoder,
                detail::AudioDecoder::create(*impl.file, impl.audio->streamIndex, impl.audioRate, impl.audioChannels));
        }
        if (impl.timeRange.start > Time::zero()) {
            // Video leads the seek when both outputs exist. Without video there must be an audio
            // output, as checked above.
            int seekStream = impl.video ? impl.video->streamIndex : impl.audio->streamIndex;
            RETURN_IF_ERROR(impl.file->seek(seekStream, impl.timeRange.start));
        }
        return {};
    }();
    if (!opened.hasValue()) {
        impl.fail(opened.error());
        return opened.error();
    }
    return {};
}

// Shares its decoder with copyVideoFrameAt, so a frame taken by one is gone for the other; use
// only one of them on a reader. Completion shows only after a call that finds nothing more, not
// with the last frame.
std::optional<VideoFrame> AssetReader::copyNextVideoFrame()
{
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (impl.status != Status::Reading || !impl.video || impl.video->ended)
        return std::nullopt;
    std::optional<detail::DecodedVideoFrame> frame = impl.decodeVideo();
    if (!frame)
        return std::nullopt;
    return impl.convert(*frame);
}

// Returns the frame on screen at the given time by keeping one frame of look-ahead. With frames at
// 0, 0.04 and 0.08 s, asking for 0.05 moves the second into shownVideo and stops with the third
// waiting. It can't go back: an earlier time gets the current frame again, and a time past the
// last frame gets the last one.
std::optional<VideoFrame> AssetReader::copyVideoFrameAt(Time time)
{
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (!impl.shownVideo) {
        impl.shownVideo = impl.decodeVideo();
        impl.followingVideo = impl.decodeVideo();
    }
    while (impl.followingVideo && impl.followingVideo->presentationTime <= time) {
        impl.shownVideo = std::move(impl.followingVideo);
        // The stored conversion belongs to the previous frame and must go with it.
        impl.shownVideoFrame.reset();
        impl.followingVideo = impl.decodeVideo();
    }
    // Completed is let through on purpose of the look-ahead: fetching the following frame can
    // finish the reading while the last frame is still to be shown.
    if (!impl.shownVideo || impl.status == Status::Failed || impl.status == Status::Cancelled)
        return std::nullopt;
    // Converted only when asked for, so frames passed over cost no conversion and repeated times
    // within one frame reuse the result.
    if (!impl.shownVideoFrame)
        impl.shownVideoFrame = impl.convert(*impl.shownVideo);
    return impl.shownVideoFrame;
}

std::optional<AudioBuffer> AssetReader::copyNextAudioBuffer()
{
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (impl.status != Status::Reading || !impl.audio || impl.audio->ended)
        return std::nullopt;
    // A buffer for which the trim yields nothing is skipped, and decoding goes on to the next.
    return impl.decodeNext<AudioBuffer>(*impl.audio, *impl.audioDecoder,
        [&](AudioBuffer&& buffer) { return detail::trimAudioBuffer(std::move(buffer), impl.timeRange); });
}

// Waits for the mutex, so a copy call in progress finishes first. Cancelling before the start also
// blocks startReading for good, while a completed or failed reader keeps its status.
void AssetReader::cancelReading()
{
    Impl& impl = *m_impl;
    std::lock_guard lock(impl.mutex);
    if (impl.status != Status::Reading && impl.status != Status::Unknown)
        return;
    impl.status = Status::Cancelled;
    impl.videoDecoder.reset();
    impl.audioDecoder.reset();
    impl.file.reset();
}

AssetReader::Status AssetReader::status() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->status;
}

std::optional<base::Error> AssetReader::error() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->error;
}

} // namespace av
