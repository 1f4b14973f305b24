#pragma once

#include <cstddef>
#include <functional>

#include "platform/base/Expected.h"

namespace base {

class RunLoop;

// Runs what is due now on the loop (the clock does not move) until the shared pool has no unfinished task,
// no OutsideWork token lives, otherUnfinished (work on other threads that reports back through the loop or the pool,
// such as requests in flight) counts none, and nothing any of them sent back is left. Fails, naming what is unfinished,
// when that takes more than the limit in real time. Runs on the loop's thread.
Expected<void> finishBackgroundWork(
    RunLoop&, double realTimeLimitSeconds, const std::function<std::size_t()>& otherUnfinished = {});

} // namespace base
