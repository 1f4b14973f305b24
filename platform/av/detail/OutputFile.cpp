/*
 * Writes an MPEG-4 file with FFmpeg's muxer under a temporary path and moves it to the final path
 * once it is complete. The order is create(), then addStream() and setDisplayMatrix(), then
 * open(), which writes the header, then write() for each packet, and finish(). m_opened and
 * m_closed record whether the temporary file is currently open; finish() and discard() both set
 * m_closed, so the closing and cleanup happen once. The destructor calls discard(), so abandoning
 * the object at any stage needs no extra step.
 */
#include "platform/av/detail/OutputFile.h"

#include <cstring>
#include <system_error>

#include "platform/av/detail/FileCommit.h"

namespace av::detail {

base::Expected<std::unique_ptr<OutputFile>> OutputFile::create(const std::filesystem::path& finalPath)
{
    RETURN_IF_ERROR(initializeFfmpeg());
    RETURN_IF_ERROR(checkNewOutputPath(finalPath));
    std::filesystem::path temporaryPath = temporaryPathBeside(finalPath);
    AVFormatContext* format = nullptr;
    // The format is named outright, so the extension of the temporary name plays no part in
    // choosing the muxer.
    int result = avformat_alloc_output_context2(&format, nullptr, "mp4", temporaryPath.c_str());
    if (result < 0 || !format)
        return ffmpegError(base::ErrorCode::Unsupported, result, "cannot create an MPEG-4 writer");
    return std::make_unique<OutputFile>(format, finalPath, temporaryPath);
}

OutputFile::OutputFile(AVFormatContext* format, std::filesystem::path finalPath, std::filesystem::path temporaryPath)
    : m_format(format)
    , m_finalPath(std::move(finalPath))
    , m_temporaryPath(std::move(temporaryPath))
{
}

// The order matters: discard() closes the I/O handle stored in the context, and freeing the
// context does not close it.
OutputFile::~OutputFile()
{
    discard();
    avformat_free_context(m_format);
}

// When true, the encoder must be set up to put its codec headers in the context's extradata and
// not in the packets, so this has to be asked before the encoder is opened.
bool OutputFile::needsGlobalHeaders() const
{
    return m_format->oformat->flags & AVFMT_GLOBALHEADER;
}

// The encoder must already be open, since its extradata is copied here. The returned stream
// belongs to m_format and must not be freed by the caller.
base::Expected<AVStream*> OutputFile::addStream(const AVCodecContext& codec)
{
    AVStream* stream = avformat_new_stream(m_format, nullptr);
    if (!stream)
        return base::makeError(base::ErrorCode::Unknown, "cannot add a stream");
    int result = avcodec_parameters_from_context(stream->codecpar, &codec);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot describe the stream");
    // Only a suggestion to the muxer: writing the header may change it, which is why write() reads
    // the stream's time base afresh.
    stream->time_base = codec.time_base;
    return stream;
}

void OutputFile::setDisplayMatrix(AVStream* stream, const int32_t matrix[9])
{
    uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
    if (data)
        std::memcpy(data, matrix, 9 * sizeof(int32_t));
}

base::Expected<void> OutputFile::open(bool fastStart)
{
    int result = avio_open(&m_format->pb, m_temporaryPath.c_str(), AVIO_FLAG_WRITE);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Io, result, "cannot create " + m_temporaryPath.string());
    // Set before the header is written, so that if the header fails discard() still closes and
    // removes the file.
    m_opened = true;
    AVDictionary* options = nullptr;
    if (fastStart)
        av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_write_header(m_format, &options);
    av_dict_free(&options);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Encode, result, "cannot start the MPEG-4 file");
    return {};
}

base::Expected<void> OutputFile::write(AVPacket& packet, AVStream* stream, AVRational timeBase)
{
    // A timestamp of 1 in units of 1/30 becomes 512 when the stream uses 1/15360.
    av_packet_rescale_ts(&packet, timeBase, stream->time_base);
    packet.stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank. It may hold packets back
    // to order them across streams by decoding time, so an error can concern an earlier packet.
    int result = av_interleaved_write_frame(m_format, &packet);
    if (result < 0)
        return ffmpegError(base::ErrorCode::Io, result, "cannot write to " + m_temporaryPath.string());
    return {};
}

base::Expected<void> OutputFile::finish()
{
    if (!m_opened || m_closed)
        return base::makeError(base::ErrorCode::InvalidArgument, "the file is not open");
    // Writes out the packets still held for interleaving and then the index. The file is closed
    // even if this fails, and closing can itself report a late write error; the trailer's error is
    // the one passed on when both fail.
    int result = av_write_trailer(m_format);
    int closed = avio_closep(&m_format->pb);
    m_closed = true;
    if (result < 0 || closed < 0) {
        std::error_code ignored;
        std::filesystem::remove(m_temporaryPath, ignored);
        return ffmpegError(base::ErrorCode::Io, result < 0 ? result : closed, "cannot finish " + m_finalPath.string());
    }
    // The move comes after the close, so the final name never refers to a half-written file.
    // m_closed is already set by now, so discard() will do nothing and the failure paths here
    // remove the temporary file themselves.
    auto moved = moveWithoutReplacing(m_temporaryPath, m_finalPath);
    if (!moved.hasValue()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporaryPath, ignored);
        return moved.error();
    }
    return {};
}

void OutputFile::discard()
{
    if (!m_opened || m_closed)
        return;
    avio_closep(&m_format->pb);
    m_closed = true;
    std::error_code ignored;
    std::filesystem::remove(m_temporaryPath, ignored);
}

} // namespace av::detail
