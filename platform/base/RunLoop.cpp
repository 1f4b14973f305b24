/*
 * Runs posted tasks and timers one at a time on the thread that made the loop. runUntilIdle is the
 * core: it drains tasks, then due timers, then calls the observers, and run, runUntil and advance
 * repeat it with different ways of letting time pass. m_mutex guards the queue, the timers, the
 * stop flag and the host, and is released before a callback runs, so callbacks may post, cancel or
 * stop. Other threads reach a waiting loop through wake.
 */
#include "platform/base/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/base/Assert.h"
#include "platform/base/Clock.h"

namespace base {

namespace {

    // Clock readings are sums of decimal steps (0.7 + 0.1 falls just short of 0.8), so a timer counts as due
    // when it is this close.
    constexpr double kDueTolerance = 1e-7;

    // Guards s_main. It is taken before a loop's m_mutex, as in postToMain; taking them the other
    // way round could deadlock.
    std::mutex s_mainMutex;
    RunLoop* s_main = nullptr;

} // namespace

RunLoop::RunLoop(Clock& clock)
    : m_clock(clock)
    , m_thread(std::this_thread::get_id())
{
}

RunLoop::RunLoop()
    : RunLoop(RealClock::shared())
{
}

RunLoop::~RunLoop()
{
    // A loop destroyed while installed must not leave a dangling main loop for worker threads to post to.
    std::lock_guard lock(s_mainMutex);
    if (s_main == this)
        s_main = nullptr;
}

// The lock is gone once the pointer is returned, so other threads should use postToMain, which
// holds it throughout.
RunLoop* RunLoop::main()
{
    std::lock_guard lock(s_mainMutex);
    return s_main;
}

void RunLoop::setMain(RunLoop* loop)
{
    std::lock_guard lock(s_mainMutex);
    s_main = loop;
}

bool RunLoop::postToMain(std::function<void()> task)
{
    // Holding the lock while posting keeps the loop from being uninstalled and destroyed halfway.
    std::lock_guard lock(s_mainMutex);
    if (!s_main)
        return false;
    s_main->post(std::move(task));
    return true;
}

// nullopt means no main loop was installed and the task was dropped.
std::optional<TimerId> RunLoop::postAfterOnMain(double seconds, std::function<void()> task)
{
    std::lock_guard lock(s_mainMutex);
    if (!s_main)
        return std::nullopt;
    return s_main->postAfter(seconds, std::move(task));
}

double RunLoop::now() const
{
    return m_clock.now();
}

void RunLoop::post(std::function<void()> task)
{
    if (!task)
        return;
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    wake();
}

TimerId RunLoop::postAfter(double seconds, std::function<void()> task)
{
    return addTimer(seconds, 0, std::move(task));
}

TimerId RunLoop::scheduleRepeating(double interval, std::function<void()> task)
{
    // The interval has to end up above zero: addTimer stores 0 for one-shot timers, and
    // fireOneDueTimer divides by it. NaN and infinity become the minimum too.
    double clamped = std::isfinite(interval) ? std::max(interval, kMinimumRepeatInterval) : kMinimumRepeatInterval;
    return addTimer(clamped, clamped, std::move(task));
}

TimerId RunLoop::addTimer(double delay, double interval, std::function<void()> task)
{
    // NaN would break the ordering of the timer map; treat it like a zero delay.
    if (!(delay > 0))
        delay = 0;
    double due = m_clock.now() + delay;
    std::lock_guard lock(m_mutex);
    TimerId id = m_nextTimerId++;
    // The sequence number keeps keys unique and lets timers with the same due time fire in the
    // order they were scheduled.
    TimerKey key { due, m_nextSequence++ };
    m_timers.emplace(key, TimerEntry { id, interval, std::make_shared<std::function<void()>>(std::move(task)) });
    // m_timers and m_timerKeys change together under the lock; cancelTimer needs the key to find
    // the entry by id.
    m_timerKeys.emplace(id, key);
    wake();
    return id;
}

void RunLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    auto it = m_timerKeys.find(id);
    if (it == m_timerKeys.end())
        return;
    m_timers.erase(it->second);
    m_timerKeys.erase(it);
}

// A one-shot timer is no longer scheduled while its callback runs, but a repeating one is, since
// its next fire is set first.
bool RunLoop::isTimerScheduled(TimerId id) const
{
    std::lock_guard lock(m_mutex);
    return m_timerKeys.count(id);
}

// The count lets a waiter tell a real wake from a spurious one even when no task was queued, as
// with a new timer or stop(). The host's wake must not call back into methods that take m_mutex.
void RunLoop::wake()
{
    // Called with m_mutex held, which also keeps setHost from swapping the host out underneath.
    ++m_wakeCount;
    m_condition.notify_all();
    if (m_host)
        m_host->wake();
}

bool RunLoop::runOnePostedTask()
{
    std::function<void()> task;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty())
            return false;
        // Moved out so the task can run after the lock is released and may itself post.
        task = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    task();
    return true;
}

bool RunLoop::fireOneDueTimer(double now)
{
    std::shared_ptr<std::function<void()>> task;
    {
        std::lock_guard lock(m_mutex);
        if (m_timers.empty() || m_timers.begin()->first.first > now + kDueTolerance)
            return false;
        auto node = m_timers.extract(m_timers.begin());
        TimerEntry& entry = node.mapped();
        // Sharing the callback keeps it alive if it cancels its own timer while running.
        task = entry.task;
        m_timerKeys.erase(entry.id);
        if (entry.interval > 0) {
            // Reschedule from the due time, not from now, so a repeating timer keeps its beat; fires missed
            // while the loop was busy are skipped rather than run in a burst.
            double due = node.key().first;
            double next = due + entry.interval;
            // With due 1.0, interval 0.5 and now 2.2, 1.5 has passed; floor(1.2 / 0.5) + 1 is 3,
            // so the next fire is at 2.5.
            if (next <= now + kDueTolerance)
                next = due + entry.interval * (std::floor((now - due) / entry.interval) + 1);
            TimerKey key { next, m_nextSequence++ };
            m_timerKeys.emplace(entry.id, key);
            node.key() = key;
            m_timers.insert(std::move(node));
        }
    }
    (*task)();
    return true;
}

std::optional<double> RunLoop::nextDueTime() const
{
    std::lock_guard lock(m_mutex);
    if (m_timers.empty())
        return std::nullopt;
    return m_timers.begin()->first.first;
}

bool RunLoop::hasWorkDueBy(double now) const
{
    std::lock_guard lock(m_mutex);
    // Must use the same tolerance as fireOneDueTimer, or runUntilIdle would keep circling for a
    // timer that does not fire yet.
    return !m_tasks.empty() || (!m_timers.empty() && m_timers.begin()->first.first <= now + kDueTolerance);
}

void RunLoop::runBeforeWaitingObservers()
{
    // Copied so an observer may add or remove observers.
    auto observers = m_beforeWaitingObservers;
    for (auto& [id, observer] : observers) {
        // Skips an observer that an earlier one removed in this pass; one added now waits for the
        // next pass.
        bool stillRegistered = std::any_of(m_beforeWaitingObservers.begin(), m_beforeWaitingObservers.end(),
            [id = id](const auto& entry) { return entry.first == id; });
        if (stillRegistered)
            observer();
    }
}

bool RunLoop::stopRequestedDuringRun() const
{
    // Outside run(), a pending stop does not keep runUntilIdle from draining the loop.
    if (!m_running)
        return false;
    std::lock_guard lock(m_mutex);
    return m_stopRequested;
}

size_t RunLoop::runUntilIdle()
{
    VANTOR_ASSERT(isCurrent());
    // Timers are judged against the time at entry so a busy repeating timer on a real clock cannot keep
    // this call from returning.
    double now = m_clock.now();
    size_t count = 0;
    for (;;) {
        if (stopRequestedDuringRun())
            break;
        // Posted tasks go first: a timer fires only when the queue is empty.
        if (runOnePostedTask() || fireOneDueTimer(now)) {
            ++count;
            continue;
        }
        runBeforeWaitingObservers();
        // Observers may have posted work; if so, go round again, and call them again afterwards.
        if (!hasWorkDueBy(now))
            break;
    }
    return count;
}

void RunLoop::advance(double seconds)
{
    auto* manual = dynamic_cast<ManualClock*>(&m_clock);
    VANTOR_ASSERT(manual);
    runUntilIdle();
    double target = m_clock.now() + (seconds > 0 ? seconds : 0);
    for (;;) {
        // Read anew each round, so timers that callbacks add before the target fire too. Advancing
        // 1.0 from 0 with a 0.4 repeat stops at 0.4 and 0.8, then at 1.0.
        auto due = nextDueTime();
        if (!due || *due > target + kDueTolerance)
            break;
        if (*due > manual->now())
            manual->set(*due);
        runUntilIdle();
    }
    if (target > manual->now())
        manual->set(target);
    runUntilIdle();
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds)
{
    using namespace std::chrono;
    // Bounded so the deadline arithmetic cannot overflow; a day is "forever" for this guard.
    double timeout = realTimeoutSeconds > 0 ? std::min(realTimeoutSeconds, 86400.0) : 0;
    auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeout));
    // Wall time does not move a ManualClock, so its timers must not shorten the wait.
    bool timersFollowRealTime = !dynamic_cast<ManualClock*>(&m_clock);
    for (;;) {
        runUntilIdle();
        if (done())
            return true;
        auto wakeAt = deadline;
        if (timersFollowRealTime) {
            if (auto due = nextDueTime()) {
                auto untilDue = duration_cast<steady_clock::duration>(duration<double>(*due - m_clock.now()));
                wakeAt = std::min(wakeAt, steady_clock::now() + untilDue);
            }
        }
        std::unique_lock lock(m_mutex);
        std::uint64_t seen = m_wakeCount;
        // Waking for a timer before the deadline also counts as a timeout here, so the clock is
        // checked before giving up.
        if (!m_condition.wait_until(lock, wakeAt, [&] { return m_wakeCount != seen || !m_tasks.empty(); })
            && steady_clock::now() >= deadline) {
            // runUntilIdle takes m_mutex itself. This last pass gives done() one more chance.
            lock.unlock();
            runUntilIdle();
            return done();
        }
    }
}

void RunLoop::run()
{
    VANTOR_ASSERT(isCurrent());
    m_running = true;
    for (;;) {
        runUntilIdle();
        std::optional<double> timeout;
        if (auto due = nextDueTime())
            timeout = std::max(0.0, *due - m_clock.now());
        std::unique_lock lock(m_mutex);
        // Clearing the flag lets run() be called again. A stop() made before run() ends it here
        // without running any tasks.
        if (m_stopRequested) {
            m_stopRequested = false;
            break;
        }
        // Something was posted after runUntilIdle finished, so run it instead of sleeping.
        if (!m_tasks.empty())
            continue;
        if (m_host) {
            RunLoopHost* host = m_host;
            // Posting needs m_mutex, so it cannot be held while the host waits. A wake that comes
            // before waitForEvents starts must still make it return.
            lock.unlock();
            host->waitForEvents(timeout);
            continue;
        }
        std::uint64_t seen = m_wakeCount;
        auto woken = [&] { return m_wakeCount != seen || !m_tasks.empty() || m_stopRequested; };
        // Without a timer there is no time limit; a new one ends the wait through wake().
        if (timeout)
            m_condition.wait_for(lock, std::chrono::duration<double>(*timeout), woken);
        else
            m_condition.wait(lock, woken);
    }
    m_running = false;
}

void RunLoop::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopRequested = true;
    wake();
}

void RunLoop::setHost(RunLoopHost* host)
{
    // wake() calls the host under this lock, so once this returns the old host gets no more wakes.
    // A loop already waiting is not woken and uses the new host from its next round.
    std::lock_guard lock(m_mutex);
    m_host = host;
}

// The observer list is not guarded by m_mutex, so add and remove observers on the loop's thread.
RunLoop::ObserverId RunLoop::addBeforeWaitingObserver(std::function<void()> observer)
{
    ObserverId id = m_nextObserverId++;
    m_beforeWaitingObservers.emplace_back(id, std::move(observer));
    return id;
}

void RunLoop::removeBeforeWaitingObserver(ObserverId id)
{
    std::erase_if(m_beforeWaitingObservers, [id](const auto& entry) { return entry.first == id; });
}

} // namespace base
