#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/av/Time.h"
#include "platform/base/Timer.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;

namespace av::detail {

// A device read on a thread of its own while it runs, and how the main thread stops it. A live device hands its
// items over as they come; a generated source would hand them over all at once, so under Pacing::AppClock each of
// its items waits for its time on the app's clock, the main loop's, and from the moment one is due until it has
// been handed over and the next one read, the reading counts as outside work (settling the app waits for it).
// Stopping never waits for the thread, which may be inside a slow open or read: it ends by itself and is joined
// off the main thread, and nothing of a stopped run reaches the main thread any more. Lives on the main thread,
// which needs a RunLoop installed.
class DeviceReading {
public:
    enum class Pacing {
        Live,
        AppClock,
    };
    // Whether settling the app waits from the start for a paced source's first item to be due.
    enum class FirstItem {
        NotAwaited,
        Awaited,
    };
    class Thread;
    using Body = std::function<void(Thread&)>;

    DeviceReading() = default;
    // Stops the run.
    ~DeviceReading();
    DeviceReading(const DeviceReading&) = delete;
    DeviceReading& operator=(const DeviceReading&) = delete;

    // Runs `body` on a new thread, stopping the run before it.
    void start(Pacing, FirstItem, Body);
    void stop();
    bool isRunning() const { return m_run != nullptr; }
    // A paced source's next item goes as soon as it is read rather than at its time.
    void letNextGoAtOnce();

private:
    struct Run;
    void awaitItemTime(const std::shared_ptr<Run>&, Time);
    void letItemThrough(double clockTime);

    std::shared_ptr<Run> m_run;
    std::thread m_thread;
    // Where a paced source's first item met the app's clock: its source time and the clock then.
    std::optional<std::pair<Time, double>> m_pacingStart;
    base::Timer m_itemTimer;
    bool m_nextAtOnce { false };
};

// The reading thread's side of a run.
class DeviceReading::Thread {
public:
    // Why a device stopped delivering: FFmpeg's code, and whether reading (AVERROR_EOF: the source ended) or
    // decoding failed.
    struct Failure {
        enum class Stage {
            Reading,
            Decoding,
        };
        Stage stage;
        int code;
    };
    // Handed each decoded frame; false once the run is stopped.
    using FrameHandler = std::function<bool(AVFrame&)>;

    Thread(std::shared_ptr<Run>, DeviceReading&);

    bool stopRequested() const;
    // For FFmpeg's interrupt callback (detail::stopWasRequested).
    std::atomic<bool>* stopping() const;
    // Runs `call` on the main thread unless the run has been stopped by then.
    void toMain(std::function<void()> call) const;
    // Under Pacing::AppClock: waits until the app's clock reaches the time of the item at source time `time`, and
    // gives that time on the app's clock; none once the run is stopped.
    std::optional<double> awaitItemTime(Time time) const;
    // Reads the stream's packets and decodes them, handing every frame over, until the run is stopped (none) or the
    // device stops delivering.
    std::optional<Failure> decodeUntilStopped(
        AVFormatContext&, int streamIndex, AVCodecContext&, const FrameHandler& handle) const;

private:
    std::shared_ptr<Run> m_run;
    // Outlives the run's thread's calls to the main thread: its destructor stops the run, and calls of a stopped
    // run are dropped.
    DeviceReading& m_owner;
};

} // namespace av::detail
