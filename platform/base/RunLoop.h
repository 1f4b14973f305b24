#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/Forward.h"

namespace base {

// How a host with its own event source (a window system) waits and is woken. The loop calls waitForEvents
// on its own thread when it has nothing to run; wake may be called from any thread and must make a pending
// or future waitForEvents return promptly.
class RunLoopHost {
public:
    virtual ~RunLoopHost() = default;
    // Waits for and handles OS events; returns after at most timeoutSeconds (nullopt: until woken).
    virtual void waitForEvents(std::optional<double> timeoutSeconds) = 0;
    virtual void wake() = 0;
};

using TimerId = std::uint64_t;

// The main thread's event loop: a queue of posted tasks and a set of timers on an injected Clock. Created in
// main (or by a test) and passed down; RunLoop::main() finds the one installed as the main loop. Tasks and
// timers run on the thread that created the loop. post, postAfter and cancelTimer are thread-safe.
class RunLoop {
public:
    // The clock must outlive the loop.
    explicit RunLoop(Clock& clock);
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The loop installed with ScopedMainRunLoop (or setMain), or null.
    static RunLoop* main();
    static void setMain(RunLoop*);
    // Post to the main loop from any thread without racing its removal. False when no loop is installed.
    static bool postToMain(std::function<void()> task);
    static std::optional<TimerId> postAfterOnMain(double seconds, std::function<void()> task);

    Clock& clock() const { return m_clock; }
    double now() const;
    // True on the thread that runs this loop's tasks.
    bool isCurrent() const { return std::this_thread::get_id() == m_thread; }

    void post(std::function<void()> task);
    // Runs once after the delay, measured on the loop's clock. Negative delays count as zero.
    TimerId postAfter(double seconds, std::function<void()> task);
    // Fires first after interval, then every interval until cancelled. Non-positive intervals become
    // kMinimumRepeatInterval so a repeating timer cannot starve the loop.
    TimerId scheduleRepeating(double interval, std::function<void()> task);
    // Safe to call from inside the timer's own callback and for ids that already fired.
    void cancelTimer(TimerId);
    bool isTimerScheduled(TimerId) const;

    // Runs everything posted and everything due at the clock's current time, including work those tasks
    // post, then the before-waiting observers. Returns how many tasks and timers ran.
    size_t runUntilIdle();
    // Moves a ManualClock forward, firing each due timer at its own due time, in time order.
    void advance(double seconds);
    // Runs tasks until done() holds, blocking for posts from other threads in between. Returns false when
    // realTimeoutSeconds of wall time pass first (a guard for tests, not a schedule).
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds = 120);

    // The app's loop: runs until stop(), waiting through the host when one is set.
    void run();
    // Thread-safe; run() returns after the task that is running now.
    void stop();

    // The host must outlive the loop or be unset first.
    void setHost(RunLoopHost*);
    // Called each time the loop runs out of work (before it waits, and at the end of runUntilIdle):
    // the place for one coalesced layout and display pass.
    using ObserverId = std::uint64_t;
    ObserverId addBeforeWaitingObserver(std::function<void()>);
    void removeBeforeWaitingObserver(ObserverId);

    static constexpr double kMinimumRepeatInterval = 0.0001;

private:
    struct TimerEntry {
        TimerId id;
        double interval; // 0 when not repeating
        std::shared_ptr<std::function<void()>> task;
    };
    using TimerKey = std::pair<double, std::uint64_t>; // due time, then scheduling order

    TimerId addTimer(double delay, double interval, std::function<void()> task);
    bool runOnePostedTask();
    bool fireOneDueTimer(double now);
    std::optional<double> nextDueTime() const;
    bool hasWorkDueBy(double now) const;
    bool stopRequestedDuringRun() const;
    void runBeforeWaitingObservers();
    void wake();

    Clock& m_clock;
    std::thread::id m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::function<void()>> m_tasks;
    std::map<TimerKey, TimerEntry> m_timers;
    std::map<TimerId, TimerKey> m_timerKeys;
    std::uint64_t m_nextSequence { 1 };
    TimerId m_nextTimerId { 1 };
    std::uint64_t m_wakeCount { 0 };
    bool m_stopRequested { false };
    bool m_running { false };
    RunLoopHost* m_host { nullptr };

    std::vector<std::pair<ObserverId, std::function<void()>>> m_beforeWaitingObservers;
    ObserverId m_nextObserverId { 1 };

    // Lets Timer notice that the loop it was scheduled on is gone.
    std::shared_ptr<int> m_aliveToken { std::make_shared<int>(0) };
    friend class Timer;
};

// Installs a loop as RunLoop::main() for its lifetime and puts the previous one back.
class ScopedMainRunLoop {
public:
    explicit ScopedMainRunLoop(RunLoop& loop)
        : m_previous(RunLoop::main())
    {
        RunLoop::setMain(&loop);
    }
    ~ScopedMainRunLoop() { RunLoop::setMain(m_previous); }
    ScopedMainRunLoop(const ScopedMainRunLoop&) = delete;
    ScopedMainRunLoop& operator=(const ScopedMainRunLoop&) = delete;

private:
    RunLoop* m_previous;
};

} // namespace base
