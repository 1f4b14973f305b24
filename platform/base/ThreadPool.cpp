#include "platform/base/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>
#include <sched.h>
#include <string>

#include "platform/base/NumberSetting.h"

namespace base {

namespace {

    thread_local bool t_isWorkerThread = false;

} // namespace

ThreadPool::ThreadPool(size_t threadCount)
{
    threadCount = std::max<size_t>(threadCount, 1);
    m_threadCount = threadCount;
    m_threads.reserve(threadCount);
    for (size_t i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
    }
    m_condition.notify_all();
    for (auto& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
}

bool ThreadPool::stop(double graceSeconds)
{
    using namespace std::chrono;
    auto deadline
        = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(std::max(graceSeconds, 0.0)));
    std::deque<std::function<void()>> dropped;
    bool idle = false;
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        idle = m_idle.wait_until(lock, deadline, [this] { return m_unfinished.load(std::memory_order_acquire) == 0; });
        m_shuttingDown = true;
        dropped.swap(m_tasks);
    }
    m_condition.notify_all();
    dropTasks(std::move(dropped));
    if (!idle)
        return false;
    for (auto& thread : m_threads) {
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
    }
    return true;
}

void ThreadPool::dropTasks(std::deque<std::function<void()>>&& tasks)
{
    if (tasks.empty())
        return;
    size_t count = tasks.size();
    tasks.clear();
    if (m_unfinished.fetch_sub(count, std::memory_order_acq_rel) == count) {
        std::lock_guard lock(m_mutex);
        m_idle.notify_all();
    }
}

ThreadPool& ThreadPool::shared()
{
    // Never destroyed: endProcess stops it, and work it abandons may still be running as the process ends.
    static ThreadPool* pool = [] {
#if defined(__GLIBC__)
        // By default a malloc arena keeps the large blocks freed in it (frames, bitmaps) for reuse by the threads
        // of that arena alone, so the memory held would grow with the number of arenas (see shareMemoryArenas).
        // Blocks from 4 MB up (a 1080p frame is 8 MB) go straight to the system and back when freed; smaller
        // working buffers, reused all the time, stay in the arenas.
        mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
        return new ThreadPool(defaultThreadCount());
    }();
    return *pool;
}

bool ThreadPool::isWorkerThread()
{
    return t_isWorkerThread;
}

void ThreadPool::submit(std::function<void()> task)
{
    if (!task)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (!accepts())
            return;
        m_tasks.push_back(std::move(task));
        m_unfinished.fetch_add(1, std::memory_order_relaxed);
    }
    m_condition.notify_one();
}

void ThreadPool::submitCopies(const std::function<void()>& task, size_t copies)
{
    if (!task || !copies)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (!accepts())
            return;
        for (size_t i = 0; i < copies; ++i)
            m_tasks.push_back(task);
        m_unfinished.fetch_add(copies, std::memory_order_relaxed);
    }
    if (copies >= m_threads.size()) {
        m_condition.notify_all();
        return;
    }
    for (size_t i = 0; i < copies; ++i)
        m_condition.notify_one();
}

void ThreadPool::workerLoop()
{
    t_isWorkerThread = true;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_condition.wait(lock, [this] { return m_shuttingDown || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        // Released only once the task and what it captured are gone, so a count of zero means every effect
        // of the work (files written, results posted) is visible.
        task = nullptr;
        if (m_unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard lock(m_mutex);
            m_idle.notify_all();
        }
    }
}

bool ThreadPool::accepts() const
{
    // While stopping, what running work submits (a serial queue's next task, parallelFor's helpers) still runs,
    // so that work can finish; nothing new starts from outside.
    return !m_shuttingDown && (!m_stopping || t_isWorkerThread);
}

int endProcess(int status, double graceSeconds)
{
    if (ThreadPool::shared().stop(graceSeconds))
        return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

namespace {

    // A worker count set by hand is held to this many a CPU, and to this many in all.
    constexpr size_t kThreadsPerCpu = 4;
    constexpr size_t kMostThreads = 256;

    // The CPU share the cgroup grants this process (2.5 = two and a half CPUs), when it sets one: cgroup v2
    // writes "quota period" (or "max") into cpu.max, v1 the two numbers into separate files.
    std::optional<double> cgroupCpuQuota()
    {
        auto ratio = [](double quota, double period) -> std::optional<double> {
            if (quota > 0 && period > 0)
                return quota / period;
            return std::nullopt;
        };
        if (std::ifstream v2("/sys/fs/cgroup/cpu.max"); v2) {
            std::string quota;
            double period = 0;
            if (v2 >> quota >> period && quota != "max")
                return ratio(std::atof(quota.c_str()), period);
            return std::nullopt;
        }
        std::ifstream quotaFile("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
        std::ifstream periodFile("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
        double quota = 0;
        double period = 0;
        if (quotaFile >> quota && periodFile >> period)
            return ratio(quota, period);
        return std::nullopt;
    }

    size_t affinityCpuCount()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0) {
            int count = CPU_COUNT(&set);
            if (count > 0)
                return size_t(count);
        }
        return std::max(1u, std::thread::hardware_concurrency());
    }

} // namespace

size_t threadCountFor(std::optional<std::string_view> setting, size_t allowedCpus, std::optional<double> cpuQuota)
{
    size_t cpus = std::max<size_t>(allowedCpus, 1);
    // More threads than this only cost memory and switching; a count in the thousands cannot even start.
    size_t most = std::min<size_t>(cpus * kThreadsPerCpu, kMostThreads);
    if (auto wanted = numberSetting({ "VANTOR_THREADS", 1, double(most), true }, setting))
        return size_t(*wanted);
    if (cpuQuota && *cpuQuota > 0)
        cpus = std::min(cpus, size_t(std::ceil(*cpuQuota)));
    // Two at least, so that one long task never holds up the rest of the queue on a one-CPU machine.
    return std::max<size_t>(cpus, 2);
}

size_t defaultThreadCount()
{
    std::optional<std::string_view> setting;
    if (const char* value = std::getenv("VANTOR_THREADS"))
        setting = value;
    return threadCountFor(setting, affinityCpuCount(), cgroupCpuQuota());
}

namespace {

    struct ParallelForState {
        std::atomic<size_t> nextBand { 0 };
        size_t bandCount { 0 };
        size_t bandSize { 0 };
        size_t count { 0 };
        const std::function<void(size_t, size_t)>* body { nullptr };
        std::mutex mutex;
        std::condition_variable allDone;
        size_t doneBands { 0 };

        // Takes bands until none are left. The body is only touched while a band is taken, and the caller
        // does not return before every taken band is done, so it is still alive then.
        void work()
        {
            size_t finished = 0;
            for (;;) {
                size_t band = nextBand.fetch_add(1, std::memory_order_relaxed);
                if (band >= bandCount)
                    break;
                size_t begin = band * bandSize;
                (*body)(begin, std::min(count, begin + bandSize));
                ++finished;
            }
            if (!finished)
                return;
            std::lock_guard lock(mutex);
            doneBands += finished;
            if (doneBands == bandCount)
                allDone.notify_all();
        }
    };

} // namespace

size_t parallelForThreadCount()
{
    return std::max<size_t>(ThreadPool::shared().threadCount(), 1);
}

void parallelFor(size_t count, size_t minimumGrain, const std::function<void(size_t begin, size_t end)>& body)
{
    if (!count)
        return;
    ThreadPool& pool = ThreadPool::shared();
    size_t threads = parallelForThreadCount();
    size_t grain = std::max<size_t>(minimumGrain, 1);
    // A few bands per thread even out rows of uneven cost without paying much per band.
    size_t maximumBands = threads * 4;
    size_t bandCount = std::min((count + grain - 1) / grain, maximumBands);
    if (bandCount <= 1 || threads == 1) {
        body(0, count);
        return;
    }
    auto state = std::make_shared<ParallelForState>();
    state->count = count;
    state->body = &body;
    state->bandSize = (count + bandCount - 1) / bandCount;
    state->bandCount = (count + state->bandSize - 1) / state->bandSize;

    // One thread fewer than the pool's: with the caller, as many as there are CPUs. One more would leave a
    // band waiting for a CPU until the scheduler takes one from another band, and the pass waits for it.
    size_t helpers = std::min(state->bandCount, threads) - 1;
    pool.submitCopies([state] { state->work(); }, helpers);
    state->work();

    std::unique_lock lock(state->mutex);
    state->allDone.wait(lock, [&] { return state->doneBands == state->bandCount; });
}

} // namespace base
