#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace base {

// A fixed set of worker threads taking tasks first in, first out. The shared pool backs the global
// dispatch queue, serial queues and parallelFor; it is never destroyed, and stop() ends its work before the
// process ends (see endProcess).
class ThreadPool {
public:
    explicit ThreadPool(size_t threadCount);
    // Finishes the queued tasks, then joins the threads.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    static ThreadPool& shared();
    // True on a thread of any pool.
    static bool isWorkerThread();

    void submit(std::function<void()> task);
    // Queues `copies` runs of the same task at once, waking as many workers: one lock for all of them.
    void submitCopies(const std::function<void()>& task, size_t copies);
    // Ends the pool's work: from now on, tasks submitted from outside the pool are dropped unrun. Queued and
    // running tasks, and what they submit, get `graceSeconds` of real time to finish; what is still queued then
    // is dropped. True when no task runs any more (the threads are then joined); false when one still does.
    // Not for a task of this pool: it would wait for itself.
    bool stop(double graceSeconds);

    size_t threadCount() const { return m_threadCount; }
    // Tasks submitted and not yet finished: waiting or running. A snapshot; other threads may submit more.
    size_t unfinishedTaskCount() const { return m_unfinished.load(std::memory_order_acquire); }

private:
    void workerLoop();
    // Under m_mutex: whether submit takes a task now.
    bool accepts() const;

    // Drops tasks unrun (their captures are released outside the lock) and counts them as finished.
    void dropTasks(std::deque<std::function<void()>>&&);

    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_tasks;
    // Stopping: only tasks submitted by the pool's own work are taken. Shutting down: none are.
    bool m_stopping { false };
    bool m_shuttingDown { false };
    size_t m_threadCount { 0 };
    std::atomic<size_t> m_unfinished { 0 };
    std::vector<std::thread> m_threads;
};

// What a program's main returns through. Stops the shared pool (ThreadPool::stop) so that no task runs while
// static destructors do: a task that used a library's function table or a cache after its destructor ran
// would crash the process at exit. Work still running after the grace period (a long export when the user
// quits) is abandoned: the process ends at once with `status`, after flushing the standard streams, without
// running destructors that work may still need.
int endProcess(int status, double graceSeconds = 5);

// Workers the shared pool starts with: `setting` (the VANTOR_THREADS environment value) when it is a positive
// whole number, held to four a CPU of the mask and 256 in all, else the CPUs the process may use: those of its
// affinity mask, fewer when a CPU quota (quota / period of the cgroup, rounded up) allows less, and at least two.
// A setting that is ignored or held is said once on the console (base::numberSetting).
size_t threadCountFor(std::optional<std::string_view> setting, size_t allowedCpus, std::optional<double> cpuQuota);

// The same rule read from this process: VANTOR_THREADS, sched_getaffinity and the cgroup CPU quota.
size_t defaultThreadCount();

// The threads one parallelFor works on at most: the caller and threadCount() - 1 workers of the shared pool.
// The pool has a thread a CPU, so the caller and every worker would be one thread more than the CPUs.
size_t parallelForThreadCount();

// Splits [0, count) into bands of at least minimumGrain items and runs body(begin, end) on each, on the
// calling thread and up to parallelForThreadCount() - 1 pool threads, returning when all bands are done.
// Small ranges run inline. Safe to call from a pool thread: the caller works through the bands itself, so it
// never waits on a busy pool.
void parallelFor(size_t count, size_t minimumGrain, const std::function<void(size_t begin, size_t end)>& body);

} // namespace base
