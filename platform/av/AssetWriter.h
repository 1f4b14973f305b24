#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/av/AssetWriterStatus.h"
#include "platform/av/AudioSettings.h"
#include "platform/av/Time.h"
#include "platform/av/VideoFrame.h"
#include "platform/av/VideoSettings.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

namespace av {

struct AudioBuffer;
class AssetWriterInput;

// Writes an MPEG-4 movie: H.264 video from pictures with presentation times, and optionally AAC audio from
// PCM. Add inputs, start writing, start the session at a source time (it becomes time zero of the file),
// append through the inputs, then finish or cancel. The file is written under a temporary name beside the
// output and takes the output's name only when finishing succeeds, so a failed or cancelled writing leaves
// nothing at the output path. Like the platform's writer it never replaces an existing file. Thread-safe:
// video and audio may be appended from different threads.
class AssetWriter : public std::enable_shared_from_this<AssetWriter> {
public:
    using Status = AssetWriterStatus;

    // Fails when a file is already at the path or its folder is missing.
    static base::Expected<Ref<AssetWriter>> create(const std::filesystem::path& outputUrl);

    AssetWriter(base::PassKey<AssetWriter>, std::filesystem::path);
    ~AssetWriter();
    AssetWriter(const AssetWriter&) = delete;
    AssetWriter& operator=(const AssetWriter&) = delete;

    const std::filesystem::path& outputUrl() const { return m_outputUrl; }

    // Before startWriting; at most one input of each kind.
    base::Expected<Ref<AssetWriterInput>> addVideoInput(const VideoSettings&);
    base::Expected<Ref<AssetWriterInput>> addAudioInput(const AudioSettings&);
    // Puts the index at the front of the file so it can play while it downloads.
    void setShouldOptimizeForNetworkUse(bool value) { m_optimizeForNetworkUse = value; }

    base::Expected<void> startWriting();
    // Appended samples are placed relative to this source time; earlier samples are refused.
    void startSession(Time sourceTime);
    // The last video frame is shown until this source time.
    void endSession(Time sourceTime);

    // Marks every input finished, completes the file and gives it its name. The status becomes Completed or
    // Failed; a writing without a single video frame fails.
    base::Expected<void> finishWriting();
    // The same on a global queue, then the handler there; read status() and error() in it.
    void finishWriting(std::function<void()> completionHandler);
    // Abandons the writing and removes what was written.
    void cancelWriting();

    Status status() const;
    std::optional<base::Error> error() const;

    // For AssetWriterInput.
    bool isWriting(base::PassKey<AssetWriterInput>) const;
    base::Expected<void> appendVideo(base::PassKey<AssetWriterInput>, const uint8_t* pixels, size_t bytesPerRow,
        gfx::IntSize, VideoPixelFormat, Time);
    base::Expected<void> appendAudio(base::PassKey<AssetWriterInput>, const AudioBuffer&);

private:
    struct Impl;
    base::Expected<void> failWith(base::Error);

    std::filesystem::path m_outputUrl;
    bool m_optimizeForNetworkUse { false };
    mutable std::mutex m_mutex;
    std::unique_ptr<Impl> m_impl;
};

} // namespace av
