/*
 * Waits for work to end: on a run loop with its clock still, frame by frame as that clock
 * advances, or by polling a condition in real time.
 */
#include "tests/support/Idle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/base/BackgroundWork.h"
#include "platform/base/RunLoop.h"
#include "platform/net/DataTask.h"

namespace testing_support {

bool waitUntilIdle(base::RunLoop& loop, double realTimeLimitSeconds)
{
    auto finished
        = base::finishBackgroundWork(loop, realTimeLimitSeconds, [] { return net::DataTask::unfinishedCount(); });
    if (finished.hasValue())
        return true;
    ADD_FAILURE() << finished.error().message << " (elsewhere: requests in flight)";
    return false;
}

bool advanceFrameByFrame(base::RunLoop& loop, double seconds, const std::function<bool()>& until)
{
    constexpr double kFrame = 1.0 / 60;
    double end = loop.now() + seconds;
    while (!(until && until())) {
        // The margin keeps rounding from adding a sliver of a frame. Running out of time fails
        // only if there was a condition to meet.
        if (loop.now() >= end - 1e-9)
            return !until;
        // The last step is cut to fit: 0.04 s is two whole frames and about 0.0067 s.
        loop.advance(std::min(kFrame, end - loop.now()));
        if (!waitUntilIdle(loop))
            return false;
    }
    return true;
}

bool waitUntil(const std::function<bool()>& done, const char* what, double realTimeLimitSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeLimitSeconds);
    // Checked before the deadline, so even a limit of 0 tests the condition once.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "still waiting after " << realTimeLimitSeconds << " s for " << what;
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace testing_support
