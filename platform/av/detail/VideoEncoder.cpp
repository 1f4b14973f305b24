#include "platform/av/detail/VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/av/detail/FrameConverter.h"
#include "platform/base/ThreadPool.h"

namespace av::detail {

base::Expected<void> receivePackets(AVCodecContext* codec, AVPacket& packet, std::string_view failure,
    const std::function<base::Expected<void>()>& take)
{
    while (true) {
        int result = avcodec_receive_packet(codec, &packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return {};
        if (result < 0)
            return ffmpegError(base::ErrorCode::Encode, result, failure);
        RETURN_IF_ERROR(take());
    }
}

int evenDimension(int side)
{
    return std::max(2, side - side % 2);
}

namespace {

    // BT.709 in video range, 16-bit fixed point: luma from each pixel, chroma from the mean of each 2 x 2 block.
    constexpr int kShift = 16;
    constexpr int fixed(double value)
    {
        return int(value * (1 << kShift) + (value < 0 ? -0.5 : 0.5));
    }
    constexpr double kLumaScale = 219.0 / 255, kChromaScale = 224.0 / 255;
    constexpr int kYR = fixed(0.2126 * kLumaScale), kYG = fixed(0.7152 * kLumaScale), kYB = fixed(0.0722 * kLumaScale);
    constexpr int kUR = fixed(-0.2126 / 1.8556 * kChromaScale), kUG = fixed(-0.7152 / 1.8556 * kChromaScale),
                  kUB = fixed(0.5 * kChromaScale);
    constexpr int kVR = fixed(0.5 * kChromaScale), kVG = fixed(-0.7152 / 1.5748 * kChromaScale),
                  kVB = fixed(-0.0722 / 1.5748 * kChromaScale);

    // Converts 8-bit BGRA or RGBA pictures (alpha ignored) of the frame's even size straight into its planes, in
    // bands of row pairs on the shared pool: the common export case, without the general scaler's passes.
    void convertToYuv420(const uint8_t* pixels, size_t bytesPerRow, bool bgra, AVFrame& frame)
    {
        int redAt = bgra ? 2 : 0, blueAt = bgra ? 0 : 2;
        base::parallelFor(size_t(frame.height / 2), 32, [&](size_t begin, size_t end) {
            for (size_t pair = begin; pair < end; ++pair) {
                const uint8_t* rows[2] = { pixels + 2 * pair * bytesPerRow, pixels + (2 * pair + 1) * bytesPerRow };
                uint8_t* luma[2] = { frame.data[0] + 2 * pair * size_t(frame.linesize[0]),
                    frame.data[0] + (2 * pair + 1) * size_t(frame.linesize[0]) };
                uint8_t* u = frame.data[1] + pair * size_t(frame.linesize[1]);
                uint8_t* v = frame.data[2] + pair * size_t(frame.linesize[2]);
                for (int x = 0; x < frame.width; x += 2) {
                    int sumR = 0, sumG = 0, sumB = 0;
                    for (int row = 0; row < 2; ++row) {
                        for (int column = 0; column < 2; ++column) {
                            const uint8_t* p = rows[row] + 4 * (x + column);
                            int r = p[redAt], g = p[1], b = p[blueAt];
                            luma[row][x + column] = uint8_t(
                                (kYR * r + kYG * g + kYB * b + (16 << kShift) + (1 << (kShift - 1))) >> kShift);
                            sumR += r;
                            sumG += g;
                            sumB += b;
                        }
                    }
                    // The sums are four pixels' worth: two more bits of shift make the mean.
                    constexpr int half = 1 << (kShift + 1);
                    u[x / 2] = uint8_t(
                        (kUR * sumR + kUG * sumG + kUB * sumB + (128 << (kShift + 2)) + half) >> (kShift + 2));
                    v[x / 2] = uint8_t(
                        (kVR * sumR + kVG * sumG + kVB * sumB + (128 << (kShift + 2)) + half) >> (kShift + 2));
                }
            }
        });
    }

} // namespace

base::Expected<std::unique_ptr<VideoEncoder>> VideoEncoder::create(const VideoSettings& settings, bool globalHeader)
{
    if (settings.width <= 0 || settings.height <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "a video needs a width and height");
    if (settings.width > 16384 || settings.height > 16384)
        return base::makeError(base::ErrorCode::TooLarge, "H.264 frames are at most 16384 pixels a side");
    if (settings.timescale <= 0)
        return base::makeError(base::ErrorCode::InvalidArgument, "the video timescale must be positive");
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return base::makeError(base::ErrorCode::Unsupported, "this FFmpeg has no H.264 encoder (libx264)");
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return base::makeError(base::ErrorCode::Unknown, "cannot allocate a video encoder");
    gfx::IntSize size { evenDimension(settings.width), evenDimension(settings.height) };
    context->width = size.width;
    context->height = size.height;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = { 1, settings.timescale };
    if (settings.expectedFrameRate > 0)
        context->framerate = av_d2q(settings.expectedFrameRate, 100000);
    context->color_range = AVCOL_RANGE_MPEG;
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->thread_count = 0;
    if (globalHeader)
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(context->priv_data, "preset", settings.encoderPreset.c_str(), 0);
    av_opt_set_double(context->priv_data, "crf", std::clamp(settings.quality, 0, 51), 0);
    int result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot open the H.264 encoder");
    return std::make_unique<VideoEncoder>(std::move(context), size, settings.expectedFrameRate);
}

VideoEncoder::VideoEncoder(CodecContextPtr codec, gfx::IntSize size, double expectedFrameRate)
    : m_codec(std::move(codec))
    , m_size(size)
    , m_expectedFrameRate(expectedFrameRate)
{
}

base::Expected<void> VideoEncoder::encode(const uint8_t* pixels, size_t bytesPerRow, gfx::IntSize size,
    AVPixelFormat format, int64_t timestamp, const PacketSink& sink)
{
    if (!pixels || size.isEmpty())
        return base::makeError(base::ErrorCode::InvalidArgument, "a video frame needs pixels");
    if (m_held) {
        int64_t duration = timestamp - m_held->pts;
        if (duration <= 0)
            return base::makeError(base::ErrorCode::InvalidArgument, "video frame times must increase");
        RETURN_IF_ERROR(sendHeld(duration, sink));
    }

    bool direct = size == m_size && (format == AV_PIX_FMT_BGRA || format == AV_PIX_FMT_RGBA);
    if (!direct && (!m_scaler || m_scalerSourceSize != size || m_scalerSourceFormat != format)) {
        m_scaler = makeScaler(size.width, size.height, format, m_size.width, m_size.height, AV_PIX_FMT_YUV420P,
            size == m_size ? SWS_BILINEAR : SWS_BICUBIC);
        if (!m_scaler)
            return base::makeError(base::ErrorCode::Encode, "cannot convert frames for the encoder");
        sws_setColorspaceDetails(m_scaler.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
            sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        m_scalerSourceSize = size;
        m_scalerSourceFormat = format;
    }
    FramePtr frame = takeFrame();
    if (!frame)
        return base::makeError(base::ErrorCode::Encode, "cannot allocate a video frame");
    int result = 0;
    if (direct) {
        convertToYuv420(pixels, bytesPerRow, format == AV_PIX_FMT_BGRA, *frame);
        frame->pts = timestamp;
        m_held = std::move(frame);
        return {};
    }
    // The frame API converts in slices on the scaler's threads (the older call runs on this thread alone). The
    // caller's pixels are lent to it without a copy: the buffer's free function does nothing, and the frame
    // lets go of them before this returns.
    FramePtr source = makeFrame();
    source->width = size.width;
    source->height = size.height;
    source->format = format;
    source->data[0] = const_cast<uint8_t*>(pixels);
    source->linesize[0] = static_cast<int>(bytesPerRow);
    source->buf[0] = av_buffer_create(
        source->data[0], bytesPerRow * static_cast<size_t>(size.height), [](void*, uint8_t*) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    if (!source->buf[0])
        return base::makeError(base::ErrorCode::Encode, "cannot wrap a video frame");
    result = sws_scale_frame(m_scaler.get(), frame.get(), source.get());
    if (result < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot convert a video frame");
    frame->pts = timestamp;
    m_held = std::move(frame);
    return {};
}

FramePtr VideoEncoder::takeFrame()
{
    // The last frame sent, once the encoder has let go of it (it copies the picture in): fresh pages for every
    // frame cost more than the conversion into them.
    if (m_spare && av_frame_make_writable(m_spare.get()) >= 0)
        return std::move(m_spare);
    FramePtr frame = makeFrame();
    frame->width = m_size.width;
    frame->height = m_size.height;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->color_range = AVCOL_RANGE_MPEG;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

base::Expected<void> VideoEncoder::sendHeld(int64_t duration, const PacketSink& sink)
{
    m_durations[m_held->pts] = duration;
    if (m_firstPts == AV_NOPTS_VALUE)
        m_firstPts = m_held->pts;
    m_endPts = m_held->pts + duration;
    m_held->pkt_duration = duration;
    m_lastDuration = duration;
    int result = avcodec_send_frame(m_codec.get(), m_held.get());
    m_spare = std::move(m_held);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot encode a video frame");
    ++m_frameCount;
    return drain(sink);
}

base::Expected<void> VideoEncoder::drain(const PacketSink& sink)
{
    return receivePackets(m_codec.get(), *m_packet, "the H.264 encoder failed", [&]() -> base::Expected<void> {
        auto duration = m_durations.find(m_packet->pts);
        if (duration != m_durations.end()) {
            m_packet->duration = duration->second;
            m_durations.erase(duration);
        }
        if (m_firstDts == AV_NOPTS_VALUE)
            m_firstDts = m_packet->dts;
        // Each packet waits for the next, so the last one can be given the length that ends the track.
        if (m_waiting) {
            base::Expected<void> written = sink(*m_waiting);
            av_packet_unref(m_waiting.get());
            RETURN_IF_ERROR(written);
        } else {
            m_waiting = makePacket();
        }
        av_packet_move_ref(m_waiting.get(), m_packet.get());
        return {};
    });
}

base::Expected<void> VideoEncoder::writeLast(const PacketSink& sink)
{
    if (!m_waiting)
        return {};
    // The file ends at the earlier of two ends: its last decoding time plus that sample's length, and the latest
    // presentation time plus length of any sample. With reordered frames the decoding times lag the
    // presentation times, so the last sample is lengthened to cover the lag, but never shortened below its own
    // display length: where the lag at the end is less than at the start, that would end the movie early.
    int64_t length = m_endPts - m_firstPts + m_firstDts - m_waiting->dts;
    if (length > m_waiting->duration)
        m_waiting->duration = length;
    base::Expected<void> written = sink(*m_waiting);
    m_waiting.reset();
    return written;
}

base::Expected<void> VideoEncoder::finish(std::optional<int64_t> endTimestamp, const PacketSink& sink)
{
    if (m_held) {
        int64_t duration = m_lastDuration;
        if (endTimestamp && *endTimestamp > m_held->pts)
            duration = *endTimestamp - m_held->pts;
        if (duration <= 0) {
            double rate = m_expectedFrameRate > 0 ? m_expectedFrameRate : 30;
            duration = std::max<int64_t>(1, std::llround(m_codec->time_base.den / (rate * m_codec->time_base.num)));
        }
        RETURN_IF_ERROR(sendHeld(duration, sink));
    }
    int result = avcodec_send_frame(m_codec.get(), nullptr);
    if (result < 0 && result != AVERROR_EOF)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot finish the H.264 stream");
    RETURN_IF_ERROR(drain(sink));
    return writeLast(sink);
}

} // namespace av::detail
