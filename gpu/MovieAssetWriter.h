#pragma once

#include <filesystem>
#include <string>

#include "gpu/AssetWriter.h"
#include "platform/av/Forward.h"

namespace gpu {

// The video writer's movie writer over the media layer: an H.264/AAC MPEG-4 file. Encoding is synchronous,
// so the inputs are ready whenever the file is being written and every frame can have a buffer of its own.
class MovieAssetWriter final : public AssetWriter {
public:
    // Null when the file type is not MPEG-4, a file is already at the path or its folder is missing.
    static Ref<MovieAssetWriter> create(const std::filesystem::path& url, const std::string& fileType);

    explicit MovieAssetWriter(Ref<av::AssetWriter>);

    bool addVideoInput(const OutputSettings&, bool expectsMediaDataInRealTime) override;
    bool addAudioInput(double sampleRate, int channelCount, bool expectsMediaDataInRealTime) override;
    bool startWriting() override;
    Status status() const override;
    void startSession(MediaTime sourceTime) override;
    bool isVideoInputReady() const override;
    bool isAudioInputReady() const override;
    Ref<PixelBuffer> makePixelBuffer() override;
    bool appendPixelBuffer(Ref<PixelBuffer>, MediaTime presentationTime) override;
    bool appendAudio(const AudioSampleBuffer&) override;
    void markInputsAsFinished() override;
    void finishWriting(std::function<void()> completion) override;
    void cancelWriting() override;

private:
    Ref<av::AssetWriter> m_writer;
    Ref<av::AssetWriterInput> m_videoInput;
    Ref<av::AssetWriterInput> m_audioInput;
    int m_width { 0 };
    int m_height { 0 };
};

} // namespace gpu
