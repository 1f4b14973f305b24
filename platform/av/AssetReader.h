#pragma once

#include <memory>
#include <optional>

#include "platform/av/AudioBuffer.h"
#include "platform/av/TimeRange.h"
#include "platform/av/VideoFrame.h"
#include "platform/base/Expected.h"
#include "platform/base/Ref.h"

namespace av {

class Asset;

// Reads an asset's first video track as decoded frames and its first audio track as PCM, each in
// presentation order, pulled one at a time. Add the outputs, optionally set a time range, then start. The
// two outputs may be read in any interleaving and from different threads; calls are serialised inside.
class AssetReader {
public:
    enum class Status {
        Unknown,
        Reading,
        Completed,
        Failed,
        Cancelled,
    };

    static base::Expected<Ref<AssetReader>> create(Ref<Asset>);

    AssetReader(base::PassKey<AssetReader>, Ref<Asset>);
    ~AssetReader();
    AssetReader(const AssetReader&) = delete;
    AssetReader& operator=(const AssetReader&) = delete;

    // Before startReading: only frames and audio that overlap the range are read (audio cut exactly to it);
    // times stay on the asset's timeline. The default is the whole asset.
    void setTimeRange(TimeRange);
    // Before startReading. Fails when the asset has no such track or the output exists already.
    base::Expected<void> addVideoOutput(VideoPixelFormat);
    // Linear PCM as interleaved floats; 0 keeps the track's rate or channel count.
    base::Expected<void> addAudioOutput(int sampleRate = 0, int channelCount = 0);

    // Opens the decoders; the status becomes Reading, or Failed with the reason.
    base::Expected<void> startReading();
    // None at the end of the output or on failure (see status() and error()).
    std::optional<VideoFrame> copyNextVideoFrame();
    // Instead of copyNextVideoFrame, for video read at sample times rather than frame by frame: the frame on
    // screen at `time`, the last that begins at or before it (before the first, the first; past the end, the
    // last). Times must not go back. Frames passed over are decoded but never converted. None when the
    // output has no frames, or on failure.
    std::optional<VideoFrame> copyVideoFrameAt(Time);
    std::optional<AudioBuffer> copyNextAudioBuffer();
    void cancelReading();

    Status status() const;
    std::optional<base::Error> error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace av
