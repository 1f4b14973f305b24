#pragma once

#include <functional>
#include <memory>

#include "platform/base/RunLoop.h"

namespace base {

// A one-shot or repeating timer on a run loop's clock, owned as a member of the object it calls back:
// destroying the timer cancels it, so the callback never outlives its receiver. Lives on the loop's thread.
class Timer {
public:
    enum class Repeats {
        No,
        Yes,
    };

    // Schedules on whichever loop is RunLoop::main() when started.
    Timer() = default;
    // The loop must outlive the timer or the timer notices it is gone and does nothing.
    explicit Timer(RunLoop& loop);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Fires callback after interval seconds (and every interval after that when repeating). Starting an
    // active timer restarts it with the new settings.
    void start(double interval, Repeats, std::function<void()> callback);
    void stop();
    // True from start until a one-shot timer has fired or the timer is stopped.
    bool isActive() const;
    double interval() const { return m_interval; }

private:
    RunLoop* loop() const;

    RunLoop* m_fixedLoop { nullptr };
    RunLoop* m_scheduledLoop { nullptr };
    std::weak_ptr<int> m_loopAlive;
    TimerId m_id { 0 };
    double m_interval { 0 };
};

} // namespace base
