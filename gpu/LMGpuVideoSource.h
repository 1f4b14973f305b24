#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "gpu/AudioSampleBuffer.h"
#include "gpu/Forward.h"
#include "gpu/LMGpuImageSource.h"
#include "gpu/MediaTime.h"
#include "platform/av/Forward.h"
#include "platform/base/Forward.h"
#include "platform/base/Ref.h"

// The video-file texture source: reads a movie frame by frame, turns each frame by the track's preferred
// transform (an internal transform filter, which is what consumers see as their source) and hands it on,
// optionally paced to the video's own timing and with the file's audio interleaved by time.
//
// Held in a Ref<>. Runs read on the global queue; consumers, progress, the audio consumer and the
// completion are called there. The lock is held while a frame is read and paced, never around a call out.
class LMGpuVideoSource final : public LMGpuImageSource {
    struct PrivateTag { };

public:
    using Sleep = std::function<void(double seconds)>;
    // The clock and the sleep drive pacing; tests pass a manual clock and a sleep that moves it.
    static Ref<LMGpuVideoSource> create(std::filesystem::path url);
    static Ref<LMGpuVideoSource> create(std::filesystem::path url, const base::Clock& clock, Sleep sleep);

    LMGpuVideoSource(PrivateTag, std::filesystem::path, const base::Clock&, Sleep);
    ~LMGpuVideoSource() override;

    std::vector<Ref<LMGpuImageConsumer>> consumers() const;
    using PreprocessVideo = std::function<void(const av::VideoFrame&)>;
    PreprocessVideo preprocessVideo() const;
    void setPreprocessVideo(PreprocessVideo);
    Ref<LMGpuAudioConsumer> audioConsumer() const;
    void setAudioConsumer(Ref<LMGpuAudioConsumer>);
    bool playWithVideoRate() const;
    void setPlayWithVideoRate(bool);
    bool benchmark() const;
    void setBenchmark(bool);
    // Seconds of work per benchmarked frame, pacing waits excluded; 0 before the first.
    double averageFrameDuration() const;

    using Progress = std::function<void(gpu::MediaTime)>;
    using Completion = std::function<void(bool finished)>;
    // Returns at once. A file without a video track, or one that cannot be read, ends the attempt silently.
    // The completion gets false only when the run was cancelled.
    void start(Progress progress, Completion completion);
    void cancel();
    void resetBenchmark();

    Ref<LMGpuImageConsumer> addConsumer(Ref<LMGpuImageConsumer> consumer) override;
    void insertConsumer(Ref<LMGpuImageConsumer> consumer, std::size_t index) override;
    void removeConsumer(const Ref<LMGpuImageConsumer>& consumer) override;
    void removeAllConsumers() override;

private:
    void reset();
    bool prepareAssetReader();
    void processAsset(Progress, Completion);

    Ref<LMGpuTransformFilter> transformFilter;
    const std::filesystem::path url;
    mutable std::mutex lock;
    Ref<av::Asset> asset;
    Ref<av::AssetReader> assetReader;
    bool videoOutput { false };
    bool audioOutput { false };
    std::optional<gpu::AudioSampleBuffer> lastAudioBuffer;
    PreprocessVideo _preprocessVideo;
    Ref<LMGpuAudioConsumer> _audioConsumer;
    bool _playWithVideoRate { false };
    std::optional<gpu::MediaTime> lastSampleFrameTime;
    std::optional<double> lastActualPlayTime;
    bool _benchmark { false };
    std::int64_t processedFrameCount { 0 };
    double totalProcessFrameTime { 0 };
    const base::Clock& m_clock;
    Sleep m_sleep;
};
