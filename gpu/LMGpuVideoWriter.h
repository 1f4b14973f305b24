#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "gpu/AssetWriter.h"
#include "gpu/Forward.h"
#include "gpu/LMGpuAudioConsumer.h"
#include "gpu/LMGpuImageConsumer.h"
#include "gpu/LMGpuSize.h"
#include "gpu/MediaTime.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/metal/PixelFormat.h"

// A progress report of a writing: a video frame (its sample time) or an audio buffer (its output
// presentation time), and whether the append succeeded.
struct LMGpuVideoWriterProgressType {
    enum class Kind {
        video,
        audio,
    };
    Kind kind { Kind::video };
    gpu::MediaTime time;
    bool appended { false };

    friend bool operator==(const LMGpuVideoWriterProgressType&, const LMGpuVideoWriterProgressType&) = default;
};

// The end of a chain that records: copies each texture it receives into a fresh pixel buffer and appends
// it to a movie file, and appends the audio buffers a camera or video source hands it. Idle until started;
// finish or cancel end a writing. Failures are console lines, never errors: the frame or buffer concerned
// is dropped and the writing goes on.
//
// Held in a Ref<>. Frames arrive on the chain's thread and audio on the source's audio thread; the writer's
// lock keeps one frame (with its GPU copy) and one audio buffer from overlapping, and handlers run after it
// is released.
class LMGpuVideoWriter final : public LMGpuImageConsumer,
                               public LMGpuAudioConsumer,
                               public std::enable_shared_from_this<LMGpuVideoWriter> {
public:
    static constexpr const char* kFinishNotification = "com.Tesrin.LMGpuImage.VideoWriter.Finish";

    // Refused when the pass-through kernel cannot be had, or without a movie writer (a null factory).
    static base::Expected<Ref<LMGpuVideoWriter>> create(std::filesystem::path url, LMGpuIntSize frameSize,
        std::string fileType, gpu::AssetWriter::OutputSettings outputSettings,
        gpu::AssetWriterFactory assetWriterFactory = defaultAssetWriterFactory());
    // The media layer's movie writer (MPEG-4).
    static gpu::AssetWriterFactory defaultAssetWriterFactory();
    ~LMGpuVideoWriter() override;

    const std::filesystem::path& url() const { return m_url; }
    LMGpuIntSize frameSize() const { return m_frameSize; }

    // Take effect at the next start.
    bool hasAudioTrack() const;
    void setHasAudioTrack(bool);
    bool expectsMediaDataInRealTime() const;
    void setExpectsMediaDataInRealTime(bool);

    using StartHandler = std::function<void(gpu::MediaTime)>;
    using Progress = std::function<void(const LMGpuVideoWriterProgressType&)>;
    // The start handler gets the first frame's sample time; progress reports every attempted append. Both
    // run on the thread that delivered the frame or buffer.
    void start(StartHandler startHandler, Progress progress);
    // Ends the file; the completion runs on the movie writer's thread once the file is complete and the
    // writer is idle again.
    void finish(std::function<void()> completion);
    void cancel();

    void addSource(const Ref<LMGpuImageSource>&) override { }
    void removeSource(const LMGpuImageSource&) override { }
    void newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source) override;
    void audioSampleBufferAvailable(const gpu::AudioSampleBuffer& sampleBuffer) override;

    struct PrivateTag { };
    LMGpuVideoWriter(PrivateTag, std::filesystem::path url, LMGpuIntSize frameSize, std::string fileType,
        gpu::AssetWriter::OutputSettings outputSettings, gpu::AssetWriterFactory factory);

private:
    bool prepareAssetWriter();
    void reset();
    void finishWritingNotification();

    const std::filesystem::path m_url;
    const LMGpuIntSize m_frameSize;
    const std::string m_fileType;
    const gpu::AssetWriter::OutputSettings m_outputSettings;
    Ref<metal::ComputePipelineState> computePipeline;
    Ref<metal::Texture> outputTexture;
    metal::GridSize threadgroupSize { 16, 16, 1 };
    metal::GridSize threadgroupCount;
    const gpu::AssetWriterFactory m_assetWriterFactory;

    Ref<gpu::AssetWriter> writer;
    bool videoInput { false };
    bool sessionStarted { false };
    bool _hasAudioTrack { true };
    bool _expectsMediaDataInRealTime { true };
    // The sample rate of the audio track (the platform has no shared audio session to ask).
    static constexpr double kAudioSampleRate = 44100;
    bool audioInput { false };
    Progress progress;
    StartHandler startHandler;
    std::optional<std::uint64_t> m_finishObserver;
    mutable std::mutex lock;
};
