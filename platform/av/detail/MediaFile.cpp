/*
 * Opens a local movie file through FFmpeg's demuxer, hands out its packets, repositions it, and
 * converts between stream timestamps and media times. open() probes the file and builds the
 * object; from then on readPacket() and seek() move the one read position kept in the format
 * context, so everything reading through the same object shares it. The two time conversions
 * remove and restore the same container start time, which lets seek() accept times that came from
 * timeFromStreamTimestamp(). Reaching the end triggers checkComplete(), so a file cut short
 * surfaces as an error and not as a normal end.
 */
#include "platform/av/detail/MediaFile.h"

#include <string>

namespace av::detail {

namespace {

    // The containers the app reads: the MPEG-4 and QuickTime family, GIF and single still images. Playlists,
    // concatenation lists and image sequences name other files, and other demuxers are not needed, so a
    // file that probes as anything else is refused.
    constexpr const char* kAllowedFormats
        = "mov,mp4,m4a,3gp,3g2,mj2,gif,gif_pipe,png_pipe,jpeg_pipe,webp_pipe,bmp_pipe,tiff_pipe";

} // namespace

base::Expected<std::unique_ptr<MediaFile>> MediaFile::open(const std::filesystem::path& path)
{
    RETURN_IF_ERROR(initializeFfmpeg());
    // With an error code passed in, the filesystem calls report failure through their result
    // instead of throwing; a path that cannot be examined ends up as NotFound.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return base::makeError(base::ErrorCode::NotFound, "no movie file at " + path.string());
    // On failure file_size() returns the largest value, not 0, so such a file passes this test and
    // is left for FFmpeg to refuse.
    if (std::filesystem::file_size(path, error) == 0)
        return base::makeError(base::ErrorCode::Decode, "the movie file is empty: " + path.string());

    // Through the local file protocol only, and with the name read as a path whatever it looks like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kAllowedFormats, 0);
    // Without the prefix, a name such as "a:b.mp4" could be taken for a protocol called "a".
    std::string url = "file:" + path.string();
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed before the result
    // is looked at, on success and failure alike. A failed open has already released the context,
    // which is why the early return has nothing else to clean up.
    av_dict_free(&options);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, "cannot open " + path.string());
    InputFormatPtr format(raw);
    // Some formats do not give all stream parameters in their header, so this reads ahead to fill
    // them in. The packets it reads are buffered and still come out of readPacket().
    result = avformat_find_stream_info(format.get(), nullptr);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, "cannot read the streams of " + path.string());
    return std::make_unique<MediaFile>(std::move(format), path);
}

MediaFile::MediaFile(InputFormatPtr format, std::filesystem::path path)
    : m_format(std::move(format))
    , m_path(std::move(path))
{
}

// Builds a new codec context from the stream's parameters and leaves the demuxer's position alone.
// The index is not range-checked: it must lie between 0 and streamCount() - 1.
base::Expected<CodecContextPtr> MediaFile::openDecoder(int streamIndex, std::string_view kind, int threadCount) const
{
    const AVStream* stream = this->stream(streamIndex);
    std::string what(kind);
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return base::makeError(base::ErrorCode::Unsupported, "no decoder for the " + what + " of " + m_path.string());
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return base::makeError(base::ErrorCode::Unknown, "cannot allocate the " + what + " decoder");
    int result = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, "bad " + what + " parameters in " + m_path.string());
    // The copied parameters do not include the time base, and packets reach the decoder in stream
    // units, so it is set by hand. This and the thread settings must come before avcodec_open2(),
    // which acts on them.
    context->pkt_timebase = stream->time_base;
    if (threadCount > 0) {
        context->thread_count = threadCount;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    result = avcodec_open2(context.get(), codec, nullptr);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, "cannot open the " + what + " decoder");
    return context;
}

// Shifts the timestamp so that the container's start becomes zero. The container start is in
// microseconds and is first rescaled to the stream's units: with a start of 500000 and a time base
// of 1/600 the shift is 300, so timestamp 900 becomes 600, or 1 second.
Time MediaFile::timeFromStreamTimestamp(int streamIndex, int64_t timestamp) const
{
    if (timestamp == AV_NOPTS_VALUE)
        return Time::invalid();
    AVRational timeBase = stream(streamIndex)->time_base;
    if (m_format->start_time != AV_NOPTS_VALUE && m_format->start_time != 0)
        timestamp -= av_rescale_q(m_format->start_time, AV_TIME_BASE_Q, timeBase);
    return timeFromTimestamp(timestamp, timeBase);
}

// The inverse of timeFromStreamTimestamp(): with the same numbers, 1 second becomes 600 and then
// 900.
int64_t MediaFile::streamTimestampFromTime(int streamIndex, Time time) const
{
    AVRational timeBase = stream(streamIndex)->time_base;
    int64_t timestamp = timestampFromTime(time, timeBase);
    // The "no timestamp" marker is itself an integer; adding the start to it would turn it into an
    // ordinary-looking timestamp.
    if (timestamp != AV_NOPTS_VALUE && m_format->start_time != AV_NOPTS_VALUE && m_format->start_time != 0)
        timestamp += av_rescale_q(m_format->start_time, AV_TIME_BASE_Q, timeBase);
    return timestamp;
}

base::Expected<bool> MediaFile::readPacket(AVPacket& packet)
{
    // The packet is reused from call to call, so its old data is released first. Pointers into the
    // previous packet are dead after this.
    av_packet_unref(&packet);
    int result = av_read_frame(m_format.get(), &packet);
    if (result == AVERROR_EOF) {
        RETURN_IF_ERROR(checkComplete());
        return false;
    }
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, "cannot read " + m_path.string());
    if (packet.flags & AV_PKT_FLAG_CORRUPT)
        return base::makeError(base::ErrorCode::Decode, "damaged sample data in " + m_path.string());
    return true;
}

base::Expected<void> MediaFile::checkComplete() const
{
    // The index says where every sample lies; in a file cut short the last ones lie past its end.
    int64_t fileSize = m_format->pb ? avio_size(m_format->pb) : -1;
    // Without a known size there is nothing to compare the index with, so the file passes.
    if (fileSize <= 0)
        return {};
    for (int index = 0; index < streamCount(); ++index) {
        AVStream* st = stream(index);
        // Nothing is read from a discarded stream, so data missing from it does not matter.
        if (st->discard >= AVDISCARD_ALL)
            continue;
        int entries = avformat_index_get_entries_count(st);
        if (entries <= 0)
            continue;
        const AVIndexEntry* last = avformat_index_get_entry(st, entries - 1);
        // With a file of 1000 bytes, a last sample at 900 of size 200 would end at 1100 and is
        // reported; one ending exactly at 1000 passes.
        if (last && last->pos + last->size > fileSize)
            return base::makeError(base::ErrorCode::Decode, "the movie file is truncated: " + m_path.string());
    }
    return {};
}

// Moves only the demuxer. A decoder fed from this file keeps frames of the old position until it
// is flushed, as VideoDecoder::reset() does.
base::Expected<void> MediaFile::seek(int streamIndex, Time time)
{
    int64_t timestamp = streamTimestampFromTime(streamIndex, time);
    int result = av_seek_frame(m_format.get(), streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (result < 0) {
        // Before the first key frame there is nothing to go back to: start from the beginning.
        result = av_seek_frame(m_format.get(), streamIndex, INT64_MIN, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        // The last resort names no stream, so FFmpeg picks one and the target 0 counts in its
        // global microsecond units.
        if (result < 0)
            result = avformat_seek_file(m_format.get(), -1, INT64_MIN, 0, INT64_MAX, 0);
    }
    if (result < 0)
        return ffmpegError(base::ErrorCode::Decode, result, "cannot seek in " + m_path.string());
    return {};
}

} // namespace av::detail
