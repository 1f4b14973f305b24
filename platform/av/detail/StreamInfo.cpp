/*
 * Turns FFmpeg's description of a stream into an AssetTrack and converts display matrices to and
 * from transforms. describeStream() works from what the opened file already holds and reads no
 * packets; missing or unusable rates and times become fallback values, not errors.
 * displayTransform() serves the reading side and fillDisplayMatrix() the writing side, with the
 * same layout of matrix entries.
 */
#include "platform/av/detail/StreamInfo.h"

#include <cmath>
#include <limits>

#include "platform/av/detail/MediaFile.h"
#include "platform/gfx/Rect.h"

namespace av::detail {

namespace {

    constexpr double kFixed16 = 65536.0;

    // The frame rate turned over: 30000/1001 gives 1001/30000 of a second. The average rate comes
    // first, then r_frame_rate; the result is invalid when neither is positive.
    Time frameDuration(const AVStream& stream)
    {
        AVRational rate = stream.avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream.r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            return Time::invalid();
        return Time(rate.den, rate.num);
    }

    // Picks the rate as frameDuration() does, so the two agree; 30000/1001 gives about 29.97, and
    // 0 stands for unknown.
    float frameRate(const AVStream& stream)
    {
        AVRational rate = stream.avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream.r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            return 0;
        return static_cast<float>(av_q2d(rate));
    }

} // namespace

gfx::AffineTransform displayTransform(const AVStream& stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Data too short for nine entries is treated like no matrix, since the code below reads from
    // it by index.
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    const auto* matrix = reinterpret_cast<const int32_t*>(data);
    gfx::AffineTransform turn { matrix[0] / kFixed16, matrix[1] / kFixed16, matrix[3] / kFixed16, matrix[4] / kFixed16,
        0, 0 };
    // Only the turn is the file's: cameras move the turned picture back to the origin, but some writers leave
    // that translation at zero, which puts the whole picture off the frame for whoever applies the matrix.
    const AVCodecParameters& parameters = *stream.codecpar;
    // Turns the picture's rectangle and shifts it back to the origin. For a 1920x1080 picture with
    // a = 0, b = 1, c = -1, d = 0, the turned rectangle spans -1080 to 0 across and 0 to 1920
    // down, so tx becomes 1080 and ty 0.
    gfx::Rect turned = gfx::Rect(0, 0, parameters.width, parameters.height).applying(turn);
    turn.tx = -turned.minX();
    turn.ty = -turned.minY();
    return turn;
}

void fillDisplayMatrix(const gfx::AffineTransform& transform, int32_t matrix[9])
{
    // Rounds to the nearest step, so 0.5 becomes 32768. The product must fit 32 bits, which limits
    // values, translations included, to a magnitude below 32768.
    auto fixed = [](double value) { return static_cast<int32_t>(std::lround(value * kFixed16)); };
    matrix[0] = fixed(transform.a);
    matrix[1] = fixed(transform.b);
    matrix[2] = 0;
    matrix[3] = fixed(transform.c);
    matrix[4] = fixed(transform.d);
    matrix[5] = 0;
    matrix[6] = fixed(transform.tx);
    matrix[7] = fixed(transform.ty);
    // This is 1.0: the last column has 30 fraction bits where the other entries have 16.
    matrix[8] = 1 << 30;
}

std::optional<AssetTrack> describeStream(const MediaFile& file, int streamIndex)
{
    const AVStream& stream = *file.stream(streamIndex);
    const AVCodecParameters& parameters = *stream.codecpar;
    AssetTrack track;
    track.trackId = streamIndex;
    // Cover art has the video codec type too; with this test it fails both branches and gets no
    // description.
    if (parameters.codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        track.mediaType = MediaType::Video;
        track.naturalSize = { static_cast<double>(parameters.width), static_cast<double>(parameters.height) };
        track.preferredTransform = displayTransform(stream);
        track.minFrameDuration = frameDuration(stream);
        track.nominalFrameRate = frameRate(stream);
    } else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO) {
        track.mediaType = MediaType::Audio;
        track.sampleRate = parameters.sample_rate;
        track.channelCount = parameters.ch_layout.nb_channels;
    } else {
        return std::nullopt;
    }

    Time start = stream.start_time != AV_NOPTS_VALUE ? file.timeFromStreamTimestamp(streamIndex, stream.start_time)
                                                     : Time::zero();
    // A stream can begin before the container's start or have no usable start; both are placed at
    // zero.
    if (!start.isValid() || start < Time::zero())
        start = Time::zero();
    Time duration = Time::zero();
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        duration = timeFromTimestamp(stream.duration, stream.time_base);
    else if (file.format()->duration != AV_NOPTS_VALUE && file.format()->duration > 0)
        duration = Time(file.format()->duration, AV_TIME_BASE) - start;
    if (!duration.isValid() || duration < Time::zero())
        duration = Time::zero();
    track.timeRange = { start, duration };
    return track;
}

} // namespace av::detail
