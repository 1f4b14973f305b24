#include "platform/base/Timer.h"

#include "platform/base/Log.h"

namespace base {

Timer::Timer(RunLoop& loop)
    : m_fixedLoop(&loop)
{
}

Timer::~Timer()
{
    stop();
}

RunLoop* Timer::loop() const
{
    return m_fixedLoop ? m_fixedLoop : RunLoop::main();
}

void Timer::start(double interval, Repeats repeats, std::function<void()> callback)
{
    stop();
    RunLoop* target = loop();
    if (!target) {
        log("Timer: no run loop to schedule on");
        return;
    }
    m_interval = interval;
    m_scheduledLoop = target;
    m_loopAlive = target->m_aliveToken;
    // The callback lives in a shared object the loop holds while it runs, so the receiver may destroy this
    // timer from inside its own callback.
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    if (repeats == Repeats::Yes) {
        m_id = target->scheduleRepeating(interval, [shared] { (*shared)(); });
    } else {
        m_id = target->postAfter(interval, [this, shared] {
            m_id = 0;
            (*shared)();
        });
    }
}

void Timer::stop()
{
    if (!m_id)
        return;
    if (!m_loopAlive.expired())
        m_scheduledLoop->cancelTimer(m_id);
    m_id = 0;
}

bool Timer::isActive() const
{
    return m_id && !m_loopAlive.expired();
}

} // namespace base
