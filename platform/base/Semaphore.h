#pragma once

#include <limits>
#include <memory>

namespace base {

// A counting semaphore; with a value of 1 it is a non-re-entrant lock. Copies share one semaphore.
// Thread-safe.
class Semaphore {
public:
    explicit Semaphore(long value = 0);

    // Returns true when it woke a waiting thread.
    bool signal();
    // False when timeoutSeconds of wall time pass before the count can be taken.
    bool wait(double timeoutSeconds = std::numeric_limits<double>::infinity());

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace base
