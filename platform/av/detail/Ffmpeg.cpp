/*
 * Helpers over FFmpeg for the av module: loading it with quiet logging, owning frames and packets,
 * turning its codes into Errors, and converting between stream ticks and media times.
 * initializeFfmpeg() has to succeed first, because the FFmpeg functions the others call are
 * forwarders into the libraries it loads.
 */
#include "platform/av/detail/Ffmpeg.h"

#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/detail/FfmpegLibrary.h"

namespace av::detail {

base::Expected<void> initializeFfmpeg()
{
    RETURN_IF_ERROR(loadFfmpeg());
    // Every failure reaches the caller as an Error; FFmpeg's own console chatter would only repeat it.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
    return {};
}

void keepMonoLevel(SwrContext* resampler, int inputChannels, int outputChannels)
{
    if (inputChannels != 1 || outputChannels <= 1)
        return;
    // One weight per output channel for the single input, so stereo gets {1.0, 1.0} and the stride
    // is 1.
    std::vector<double> matrix(static_cast<size_t>(outputChannels), 1.0);
    swr_set_matrix(resampler, matrix.data(), 1);
}

FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}

PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

base::Error ffmpegError(base::ErrorCode code, int ffmpegCode, std::string_view what)
{
    char description[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(ffmpegCode, description, sizeof(description));
    return base::makeError(code, std::string(what) + ": " + description);
}

Time timeFromTimestamp(int64_t timestamp, AVRational timeBase)
{
    if (timestamp == AV_NOPTS_VALUE || timeBase.num <= 0 || timeBase.den <= 0)
        return Time::invalid();
    if (timeBase.num == 1)
        return { timestamp, timeBase.den };
    // Time bases like 1001/30000 keep their exactness as value * num over den.
    __int128 value = static_cast<__int128>(timestamp) * timeBase.num;
    // Ten ticks of 1001/30000 become 10010/30000; a product beyond 64 bits goes through double
    // seconds instead.
    if (value <= std::numeric_limits<int64_t>::max() && value >= std::numeric_limits<int64_t>::min())
        return { static_cast<int64_t>(value), timeBase.den };
    return Time::fromSeconds(static_cast<double>(timestamp) * av_q2d(timeBase), timeBase.den);
}

int64_t timestampFromTime(Time time, AVRational timeBase)
{
    if (!time.isValid())
        return AV_NOPTS_VALUE;
    // Half a second at 1/25 is 12.5 ticks and gives 13; the extreme int64 values pass unscaled.
    return av_rescale_q_rnd(time.value, AVRational { 1, time.timescale }, timeBase,
        static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

} // namespace av::detail
