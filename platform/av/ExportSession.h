#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/av/TimeRange.h"
#include "platform/av/VideoComposition.h"
#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/base/Ref.h"

namespace av {

class Asset;
class Composition;

// Re-encodes an asset or a composition into an MPEG-4 file (H.264 and AAC): optionally cut to a time range
// and rendered through a video composition. Without one, frames keep their own times and size and the video
// track keeps its preferred transform. The file is written under a temporary name beside the output and
// renamed when complete, so the output path never holds a partial file; like the platform's session it
// never replaces an existing file. Set up on one thread, then export; status, progress and cancel are
// thread-safe.
class ExportSession : public std::enable_shared_from_this<ExportSession> {
public:
    enum class Preset {
        MediumQuality,
        HighestQuality,
    };
    enum class Status {
        Unknown,
        Waiting,
        Exporting,
        Completed,
        Failed,
        Cancelled,
    };

    static Ref<ExportSession> create(Ref<Composition>, Preset);
    // The asset's first video and audio tracks, whole.
    static Ref<ExportSession> create(const Ref<Asset>&, Preset);

    ExportSession(base::PassKey<ExportSession>, Ref<Composition>, Preset);

    void setOutputUrl(std::filesystem::path url) { m_outputUrl = std::move(url); }
    const std::filesystem::path& outputUrl() const { return m_outputUrl; }
    // Puts the index at the front of the file so it can play while it downloads.
    void setShouldOptimizeForNetworkUse(bool value) { m_optimizeForNetworkUse = value; }
    // The part of the composition to export; the default is all of it. It is clamped to the composition.
    void setTimeRange(TimeRange range) { m_timeRange = range; }
    void setVideoComposition(VideoComposition composition) { m_videoComposition = std::move(composition); }

    // Exports on a global queue and then calls the handler there (not on the main thread): read status() and
    // error() in it. One export per session.
    void exportAsynchronously(std::function<void()> completionHandler);
    // Stops the export; the handler still runs, with the status Cancelled.
    void cancelExport();

    Status status() const;
    std::optional<base::Error> error() const;
    // 0..1, how much of the range is written.
    float progress() const { return m_progress.load(); }

    // Called on the exporting thread after each video frame of any export is written, with its progress, while
    // installed: a test holds an export midway there, also one a screen started.
    using FrameWritten = std::function<void(float)>;
    static base::Installed<FrameWritten, std::mutex>& frameWrittenHook();

private:
    base::Expected<void> run();
    void setStatus(Status, std::optional<base::Error> = std::nullopt);

    Ref<Composition> m_composition;
    Preset m_preset;
    std::filesystem::path m_outputUrl;
    bool m_optimizeForNetworkUse { false };
    std::optional<TimeRange> m_timeRange;
    std::optional<VideoComposition> m_videoComposition;

    mutable std::mutex m_mutex;
    Status m_status { Status::Unknown };
    std::optional<base::Error> m_error;
    std::atomic<float> m_progress { 0 };
    std::atomic<bool> m_cancelled { false };
};

} // namespace av
