/*
 * A counting semaphore built on one mutex and one condition variable: signal raises the count and
 * wakes a sleeper, while wait sleeps until the count is positive and then takes one.
 */
#include "platform/base/Semaphore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace base {

struct Semaphore::State {
    std::mutex mutex;
    std::condition_variable condition;
    long value { 0 };
    long waiters { 0 };
};

Semaphore::Semaphore(long value)
    : m_state(std::make_shared<State>())
{
    m_state->value = value;
}

bool Semaphore::signal()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->value;
    bool wakes = m_state->waiters > 0;
    if (wakes)
        m_state->condition.notify_one();
    return wakes;
}

bool Semaphore::wait(double timeoutSeconds)
{
    std::unique_lock lock(m_state->mutex);
    auto available = [this] { return m_state->value > 0; };
    // Raised under the lock before sleeping, since signal reads it to decide whether to notify;
    // the condition wait releases the lock and sleeps as one step, so no signal falls between.
    ++m_state->waiters;
    bool acquired;
    // Beyond about thirty years the deadline arithmetic would overflow; that is "forever" anyway.
    if (std::isnan(timeoutSeconds) || timeoutSeconds > 1e9) {
        m_state->condition.wait(lock, available);
        acquired = true;
    } else {
        // A negative timeout becomes zero, which merely tests the count.
        acquired = m_state->condition.wait_for(
            lock, std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)), available);
    }
    --m_state->waiters;
    if (acquired)
        --m_state->value;
    return acquired;
}

} // namespace base
