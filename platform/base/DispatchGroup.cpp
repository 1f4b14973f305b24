/*
 * Counts pending jobs under one mutex, in a state block that copies of the group share. The leave
 * that brings the count to zero wakes the waiters and takes the stored notifications. They are
 * submitted after the lock is released, so a queue's own locking does not happen under the
 * group's.
 */
#include "platform/base/DispatchGroup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/base/Assert.h"
#include "platform/base/DispatchQueue.h"

namespace base {

struct DispatchGroup::State {
    std::mutex mutex;
    std::condition_variable empty;
    long count { 0 };
    std::vector<std::pair<std::function<void(std::function<void()>)>, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup()
    : m_state(std::make_shared<State>())
{
}

void DispatchGroup::enter()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->count;
}

void DispatchGroup::leave()
{
    decltype(m_state->notifications) due;
    {
        std::lock_guard lock(m_state->mutex);
        VANTOR_ASSERT(m_state->count > 0);
        if (--m_state->count)
            return;
        // Emptying the list makes each notification run once, even if the group fills and empties
        // again.
        due.swap(m_state->notifications);
        m_state->empty.notify_all();
    }
    for (auto& [submit, task] : due)
        submit(std::move(task));
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> task)
{
    auto submit = queue.submitter();
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count) {
            m_state->notifications.emplace_back(std::move(submit), std::move(task));
            return;
        }
    }
    submit(std::move(task));
}

bool DispatchGroup::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_state->mutex);
    auto isEmpty = [this] { return m_state->count == 0; };
    // Very long waits skip wait_for, whose conversion to clock ticks could overflow; NaN also
    // waits without a limit.
    if (std::isnan(timeoutSeconds) || timeoutSeconds > 1e9) {
        m_state->empty.wait(lock, isEmpty);
        return true;
    }
    return m_state->empty.wait_for(lock, std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)), isEmpty);
}

void DispatchGroup::async(DispatchQueue& queue, std::function<void()> task)
{
    // Entered before the task is queued: entering inside the task would let wait or notify find
    // the group empty too early.
    enter();
    queue.async([group = *this, task = std::move(task)]() mutable {
        task();
        group.leave();
    });
}

} // namespace base
