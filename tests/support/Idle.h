#pragma once

#include <functional>

namespace base {
class RunLoop;
}

namespace testing_support {

// Only reached when work never ends; a loaded machine finishes what one test starts well within it.
constexpr double kIdleTimeLimitSeconds = 60;

// Runs the loop (the clock does not move) until the app's background work is over: no task unfinished on
// the shared pool, no request in flight on any session, and nothing either sent back left to run. A check
// that something did not happen is sound after it, because every answer that could have made it happen has
// been handled. Requests the fake service holds stay in flight until released. Adds a test failure and
// returns false when work is still running after the limit in real time.
bool waitUntilIdle(base::RunLoop&, double realTimeLimitSeconds = kIdleTimeLimitSeconds);

// What a headless script's `wait` does: moves the loop's manual clock on a frame (1/60 s) at a time and waits
// until idle after each, so work owed by then (a camera's pictures due, a stage of an export) is done before
// the clock moves on. Stops early once `until` holds; returns whether it held (true without one).
bool advanceFrameByFrame(base::RunLoop&, double seconds, const std::function<bool()>& until = {});

// For work on a thread of its own, which no run loop sees: yields until `done` holds, adding a test failure
// that names `what` and returning false when it still does not after the limit in real time.
bool waitUntil(
    const std::function<bool()>& done, const char* what, double realTimeLimitSeconds = kIdleTimeLimitSeconds);

} // namespace testing_support
