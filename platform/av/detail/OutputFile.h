#pragma once

#include <filesystem>
#include <memory>

#include "platform/av/detail/Ffmpeg.h"
#include "platform/base/Expected.h"

namespace av::detail {

// An MPEG-4 file being written under a temporary name beside its final one; it takes the final name only
// when finished, and the temporary file is removed otherwise. One user at a time.
class OutputFile {
public:
    // Fails when something is already at the final path or its folder does not exist.
    static base::Expected<std::unique_ptr<OutputFile>> create(const std::filesystem::path& finalPath);

    OutputFile(AVFormatContext*, std::filesystem::path finalPath, std::filesystem::path temporaryPath);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool needsGlobalHeaders() const;
    // Before open(): a stream with the encoder's parameters.
    base::Expected<AVStream*> addStream(const AVCodecContext&);
    // Sets a display matrix on the stream (before open()).
    void setDisplayMatrix(AVStream*, const int32_t matrix[9]);
    // Creates the temporary file and writes the header; `fastStart` moves the index to the front at the end.
    base::Expected<void> open(bool fastStart);
    // Takes the packet, with timestamps in `timeBase`, into the file.
    base::Expected<void> write(AVPacket&, AVStream*, AVRational timeBase);
    // Writes the index, closes the file and gives it its final name.
    base::Expected<void> finish();
    // Closes and removes the temporary file.
    void discard();

private:
    AVFormatContext* m_format;
    std::filesystem::path m_finalPath;
    std::filesystem::path m_temporaryPath;
    bool m_opened { false };
    bool m_closed { false };
};

} // namespace av::detail
