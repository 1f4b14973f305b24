#include "platform/base/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace base {

namespace {

    thread_local bool t_isWorkerThread = false;

} // namespace

ThreadPool::ThreadPool(size_t threadCount)
{
    threadCount = std::max<size_t>(threadCount, 1);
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
    for (auto& thread : m_threads)
        thread.join();
}

ThreadPool& ThreadPool::shared()
{
    // Never destroyed: tasks may still be running while static destructors run at exit.
    static ThreadPool* pool = new ThreadPool(std::max(2u, std::thread::hardware_concurrency()));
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
        m_tasks.push_back(std::move(task));
    }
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
    }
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

void parallelFor(size_t count, size_t minimumGrain, const std::function<void(size_t begin, size_t end)>& body)
{
    if (!count)
        return;
    ThreadPool& pool = ThreadPool::shared();
    size_t grain = std::max<size_t>(minimumGrain, 1);
    // A few bands per thread even out rows of uneven cost without paying much per band.
    size_t maximumBands = (pool.threadCount() + 1) * 4;
    size_t bandCount = std::min((count + grain - 1) / grain, maximumBands);
    if (bandCount <= 1) {
        body(0, count);
        return;
    }
    auto state = std::make_shared<ParallelForState>();
    state->count = count;
    state->body = &body;
    state->bandSize = (count + bandCount - 1) / bandCount;
    state->bandCount = (count + state->bandSize - 1) / state->bandSize;

    size_t helpers = std::min(state->bandCount - 1, pool.threadCount());
    for (size_t i = 0; i < helpers; ++i)
        pool.submit([state] { state->work(); });
    state->work();

    std::unique_lock lock(state->mutex);
    state->allDone.wait(lock, [&] { return state->doneBands == state->bandCount; });
}

} // namespace base
