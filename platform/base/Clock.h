#pragma once

#include <atomic>

namespace base {

// Where every delay, timer and animation reads the time: seconds on a monotonic scale whose origin means
// nothing. Apps run on RealClock; tests inject a ManualClock and move it by hand so nothing sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

// The steady system clock. Thread-safe.
class RealClock final : public Clock {
public:
    double now() const override;

    // The process-wide instance loops use when none is injected.
    static RealClock& shared();
};

// A clock that only moves when told to. Readable from any thread; moved by the test's thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0)
        : m_now(start)
    {
    }

    double now() const override { return m_now.load(std::memory_order_acquire); }
    void set(double seconds) { m_now.store(seconds, std::memory_order_release); }
    // Negative steps are ignored: a monotonic clock never goes back.
    void advance(double seconds)
    {
        if (seconds > 0)
            set(now() + seconds);
    }

private:
    std::atomic<double> m_now;
};

} // namespace base
