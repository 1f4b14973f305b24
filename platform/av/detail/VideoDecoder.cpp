/*
 * Decodes a video stream into timed frames using FFmpeg's send and receive calls. A PacketSource
 * supplies packets, feedDecoder() passes them on one at a time, and decodeOne() alternates between
 * asking for a frame and feeding until one comes out. next() stays one frame ahead, so it can
 * measure how long the current frame lasts. After the source is repositioned, reset() must run
 * before the next frame is asked for.
 */
#include "platform/av/detail/VideoDecoder.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/av/detail/MediaFile.h"

namespace av::detail {

namespace {
    constexpr int64_t kPixelsPerDecodingThread = 250'000;
}

// The returned function refers to the file and the packet, so both must outlive it. Each packet it
// returns is valid only until the next call, and those that `keep` turns down are gone for other
// readers of the same file.
PacketSource packetsOf(MediaFile& file, AVPacket& packet, std::function<bool(const AVPacket&)> keep)
{
    return [&file, &packet, keep = std::move(keep)]() -> base::Expected<const AVPacket*> {
        while (true) {
            ASSIGN_OR_RETURN(bool read, file.readPacket(packet));
            if (!read)
                return nullptr;
            if (keep(packet))
                return &packet;
        }
    };
}

base::Expected<void> feedDecoder(
    AVCodecContext* codec, const PacketSource& source, bool& inputEnded, std::string_view media, const MediaFile& file)
{
    // The null packet that ends the input is sent once. A decoder asking for more after that would
    // never finish, so it is an error and not an endless loop.
    if (inputEnded)
        return base::makeError(base::ErrorCode::Decode, "the " + std::string(media) + " decoder stalled");
    ASSIGN_OR_RETURN(const AVPacket* packet, source());
    if (!packet)
        inputEnded = true;
    int result = avcodec_send_packet(codec, packet);
    // Only the end-of-file code is let through, as the next receive will report the end. A full
    // decoder is not expected: decodeOne() feeds only after the decoder has asked for input.
    if (result < 0 && result != AVERROR_EOF)
        return ffmpegError(
            base::ErrorCode::Decode, result, "damaged " + std::string(media) + " in " + file.path().string());
    return {};
}

base::Expected<std::unique_ptr<VideoDecoder>> VideoDecoder::create(const MediaFile& file, int streamIndex)
{
    // Each decoding thread holds frames of its own in flight, so a small picture gets few: one thread decodes a
    // phone-sized clip many times faster than it plays, and the rest would only hold memory.
    const AVCodecParameters* parameters = file.stream(streamIndex)->codecpar;
    // Missing dimensions count as 1, and widening before the multiplication keeps large sizes from
    // overflowing.
    const int64_t pixels = int64_t(std::max(parameters->width, 1)) * std::max(parameters->height, 1);
    // A 1920x1080 picture has 2073600 pixels, giving 8 + 1 = 9 threads if the machine has that
    // many; 640x360 gets 1. The reported core count can be 0 when unknown, hence the inner lower
    // limit.
    const int threads = static_cast<int>(std::clamp<int64_t>(
        pixels / kPixelsPerDecodingThread + 1, 1, std::clamp(std::thread::hardware_concurrency(), 1u, 16u)));
    auto context = file.openDecoder(streamIndex, "video", threads);
    if (!context.hasValue())
        return context.error();
    return std::make_unique<VideoDecoder>(file, streamIndex, std::move(context).value());
}

VideoDecoder::VideoDecoder(const MediaFile& file, int streamIndex, CodecContextPtr codec)
    : m_file(file)
    , m_streamIndex(streamIndex)
    , m_codec(std::move(codec))
{
    const AVStream* stream = file.stream(streamIndex);
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    m_streamFrameDuration = rate.num > 0 && rate.den > 0 ? Time(rate.den, rate.num) : Time(1, 30);
}

// Flushing also lets the decoder accept packets again after it was drained. The held frame must go
// too, or a frame from the old position would come out first.
void VideoDecoder::reset()
{
    avcodec_flush_buffers(m_codec.get());
    m_held.reset();
    m_lastTime = Time::invalid();
    m_inputEnded = false;
    m_outputEnded = false;
}

base::Expected<std::optional<DecodedVideoFrame>> VideoDecoder::decodeOne(const PacketSource& source)
{
    FramePtr frame = makeFrame();
    while (!m_outputEnded) {
        int result = avcodec_receive_frame(m_codec.get(), frame.get());
        if (result == 0) {
            DecodedVideoFrame decoded;
            decoded.presentationTime = m_file.timeFromStreamTimestamp(m_streamIndex, frame->best_effort_timestamp);
            if (!decoded.presentationTime.isValid())
                decoded.presentationTime = m_lastTime.isValid() ? m_lastTime + m_lastDuration : Time::zero();
            // Provisional: next() replaces it with the gap to the following frame when there is
            // one.
            decoded.duration = frame->pkt_duration > 0
                ? timeFromTimestamp(frame->pkt_duration, m_file.stream(m_streamIndex)->time_base)
                : m_streamFrameDuration;
            decoded.frame = std::move(frame);
            return std::optional<DecodedVideoFrame>(std::move(decoded));
        }
        if (result == AVERROR_EOF) {
            // Remembered so that later calls return no frame without touching the decoder, until
            // reset().
            m_outputEnded = true;
            break;
        }
        if (result != AVERROR(EAGAIN))
            return ffmpegError(base::ErrorCode::Decode, result, "cannot decode the video of " + m_file.path().string());
        RETURN_IF_ERROR(feedDecoder(m_codec.get(), source, m_inputEnded, "video", m_file));
    }
    return std::optional<DecodedVideoFrame>();
}

base::Expected<std::optional<DecodedVideoFrame>> VideoDecoder::next(const PacketSource& source)
{
    if (!m_held) {
        ASSIGN_OR_RETURN(m_held, decodeOne(source));
        if (!m_held)
            return std::optional<DecodedVideoFrame>();
    }
    // The following frame is decoded before the held one is moved out, so a decoding error returns
    // while the held frame is still in place.
    ASSIGN_OR_RETURN(std::optional<DecodedVideoFrame> following, decodeOne(source));
    DecodedVideoFrame current = std::move(*m_held);
    m_held = std::move(following);
    // Frames at 0.00 and 0.04 give the first a duration of 0.04, whatever the file states. The
    // last frame, or one whose successor is not later, keeps the duration from decodeOne().
    if (m_held && m_held->presentationTime > current.presentationTime)
        current.duration = m_held->presentationTime - current.presentationTime;
    m_lastTime = current.presentationTime;
    m_lastDuration = current.duration;
    return std::optional<DecodedVideoFrame>(std::move(current));
}

} // namespace av::detail
