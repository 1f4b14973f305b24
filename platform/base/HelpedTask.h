#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/base/ThreadPool.h"

namespace base {

// Work a pool thread may do while the thread that needs its result goes on with something else. take() does the
// work itself when no pool thread has started it (the pool was busy, or stopped and dropped it), else waits for it:
// the result comes either way, and the work runs once.
template<typename Result> class HelpedTask {
public:
    static std::shared_ptr<HelpedTask> start(std::function<Result()> work, ThreadPool& pool = ThreadPool::shared())
    {
        auto task = std::shared_ptr<HelpedTask>(new HelpedTask(std::move(work)));
        pool.submit([task] { task->run(); });
        return task;
    }

    Result take()
    {
        run();
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return m_result.has_value(); });
        return std::move(*m_result);
    }

private:
    explicit HelpedTask(std::function<Result()> work)
        : m_work(std::move(work))
    {
    }

    void run()
    {
        if (m_taken.exchange(true))
            return;
        Result result = m_work();
        std::lock_guard lock(m_mutex);
        m_result.emplace(std::move(result));
        m_finished.notify_all();
    }

    std::function<Result()> m_work;
    std::atomic<bool> m_taken { false };
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::optional<Result> m_result;
};

} // namespace base
