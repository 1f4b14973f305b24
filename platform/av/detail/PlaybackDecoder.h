#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/av/Time.h"
#include "platform/base/Error.h"
#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Forward.h"

namespace av::detail {

// Decodes a video track ahead of playback on a thread of its own, keeping a few upright frames ready. When
// looping it carries on from the start after the last frame, counting the passes, so the first frames of the
// next pass are ready before the end is shown. The player takes frames from the main thread.
class PlaybackDecoder {
public:
    struct Frame {
        // Passes through the track since the last seek; 0 for the first.
        int loop { 0 };
        Time time;
        Time duration;
        Ref<gfx::Image> image;
    };
    struct Due {
        // The latest frame due at the position, when one is; the frames before it are dropped.
        std::optional<Frame> frame;
        // Where the next buffered frame starts, as a position (loop * duration + time, in seconds).
        std::optional<double> nextPosition;
        // No more frames come: the track ended and it does not loop.
        bool ended { false };
    };

    // `frameArrived` runs on the decoding thread after each frame is buffered or the track ends.
    PlaybackDecoder(std::filesystem::path, int trackId, gfx::AffineTransform, double loopDuration,
        std::function<void()> frameArrived);
    ~PlaybackDecoder();
    PlaybackDecoder(const PlaybackDecoder&) = delete;
    PlaybackDecoder& operator=(const PlaybackDecoder&) = delete;

    static constexpr size_t kCapacity = 6;

    void seek(Time);
    void setLooping(bool);
    Due takeDue(double position);
    bool isFull() const;
    std::optional<base::Error> error() const;

private:
    void run();

    std::filesystem::path m_path;
    int m_trackId;
    gfx::AffineTransform m_transform;
    double m_loopDuration;
    std::function<void()> m_frameArrived;

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<Frame> m_frames;
    std::optional<Time> m_seekTarget { Time::zero() };
    uint64_t m_generation { 0 };
    bool m_looping { false };
    bool m_ended { false };
    bool m_stopping { false };
    std::optional<base::Error> m_error;
    std::thread m_thread;
};

} // namespace av::detail
