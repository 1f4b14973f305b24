#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "gpu/Forward.h"
#include "gpu/MediaTime.h"
#include "platform/av/AssetWriterStatus.h"
#include "platform/base/Ref.h"

namespace gpu {

// One video frame's pixels on their way into a movie: BGRA, 8 bits per channel, rows bytesPerRow apart.
struct PixelBuffer {
    std::size_t width { 0 };
    std::size_t height { 0 };
    std::size_t bytesPerRow { 0 };
    std::vector<std::uint8_t> bytes;
};

// What the video writer needs of the platform's movie writer: one file with a video input fed through a
// pixel-buffer adaptor and an optional AAC audio input. The media layer provides the real one; each writing
// makes a new writer through an AssetWriterFactory.
class AssetWriter {
public:
    using Status = av::AssetWriterStatus;
    using OutputSettings = std::map<std::string, std::variant<std::int64_t, double, std::string>>;
    static constexpr const char* kVideoWidthKey = "width";
    static constexpr const char* kVideoHeightKey = "height";

    virtual ~AssetWriter() = default;

    // The video input with the caller's settings (width and height included), BGRA source buffers.
    virtual bool addVideoInput(const OutputSettings&, bool expectsMediaDataInRealTime) = 0;
    // An AAC audio input.
    virtual bool addAudioInput(double sampleRate, int channelCount, bool expectsMediaDataInRealTime) = 0;
    virtual bool startWriting() = 0;
    virtual Status status() const = 0;
    virtual void startSession(MediaTime sourceTime) = 0;
    virtual bool isVideoInputReady() const = 0;
    virtual bool isAudioInputReady() const = 0;
    // A buffer from the adaptor's pool; the pool hands out a buffer only once the encoder has let it go.
    virtual Ref<PixelBuffer> makePixelBuffer() = 0;
    virtual bool appendPixelBuffer(Ref<PixelBuffer>, MediaTime presentationTime) = 0;
    virtual bool appendAudio(const AudioSampleBuffer&) = 0;
    virtual void markInputsAsFinished() = 0;
    // The completion runs on the writer's own thread once the file is complete.
    virtual void finishWriting(std::function<void()> completion) = 0;
    virtual void cancelWriting() = 0;
};

// Makes the writer of one file, or null when it cannot.
using AssetWriterFactory
    = std::function<Ref<AssetWriter>(const std::filesystem::path& url, const std::string& fileType)>;

} // namespace gpu
