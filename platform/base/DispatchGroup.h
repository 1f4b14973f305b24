#pragma once

#include <functional>
#include <limits>
#include <memory>

#include "platform/base/Forward.h"

namespace base {

// Tracks a set of pending jobs: enter before each, leave after; notify runs a block on a queue once the
// count returns to zero, and wait blocks until it does. Copies share one group, so a worker may hold a copy
// that outlives the waiter's. Thread-safe.
class DispatchGroup {
public:
    DispatchGroup();

    void enter();
    // Leaving more often than entering is a programming error and aborts.
    void leave();
    // Runs task on queue when the group is empty: at once if it already is, otherwise once, when it empties.
    void notify(DispatchQueue& queue, std::function<void()> task);
    // Blocks until the group is empty; false when timeoutSeconds of wall time pass first.
    bool wait(double timeoutSeconds = std::numeric_limits<double>::infinity());
    // enter, run task on queue, leave.
    void async(DispatchQueue& queue, std::function<void()> task);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace base
