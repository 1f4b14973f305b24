#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Expected.h"

namespace av::detail {

// An opened movie file: the demuxer, with stream timestamps expressed as media times that start at the
// file's own start. One reader at a time.
class MediaFile {
public:
    // Reads the named local file and nothing else, and only as one of the containers the app uses: any other
    // probed format (playlists and concatenation lists included) fails like an undecodable file.
    static base::Expected<std::unique_ptr<MediaFile>> open(const std::filesystem::path&);

    MediaFile(InputFormatPtr, std::filesystem::path);

    AVFormatContext* format() const { return m_format.get(); }
    AVStream* stream(int index) const { return m_format->streams[index]; }
    int streamCount() const { return static_cast<int>(m_format->nb_streams); }
    const std::filesystem::path& path() const { return m_path; }

    // An opened decoder of the stream, `kind` ("audio", "video") naming it in errors. A thread count above 0
    // lets it decode frames and slices in parallel.
    base::Expected<CodecContextPtr> openDecoder(int streamIndex, std::string_view kind, int threadCount = 0) const;

    Time timeFromStreamTimestamp(int streamIndex, int64_t timestamp) const;
    int64_t streamTimestampFromTime(int streamIndex, Time) const;

    // The next packet of any stream; false at the end of the file. A file that ends before the samples its
    // index lists, or a packet the demuxer marks as damaged, is an error.
    base::Expected<bool> readPacket(AVPacket&);
    // Moves to the key frame at or before `time` in the stream, or to the start when there is none.
    base::Expected<void> seek(int streamIndex, Time);

private:
    base::Expected<void> checkComplete() const;

    InputFormatPtr m_format;
    std::filesystem::path m_path;
};

} // namespace av::detail
