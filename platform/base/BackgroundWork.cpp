#include "platform/base/BackgroundWork.h"

#include <chrono>
#include <string>

#include "platform/base/OutsideWork.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/base/ThreadPool.h"

namespace base {

namespace {

    // How long to sleep between looks at workers that post nothing back.
    constexpr double kPollSeconds = 0.005;

    std::string counted(std::size_t count, const char* one, const char* many)
    {
        return std::to_string(count) + " " + (count == 1 ? one : many);
    }

} // namespace

Expected<void> finishBackgroundWork(
    RunLoop& loop, double realTimeLimitSeconds, const std::function<std::size_t()>& otherUnfinished)
{
    auto& pool = ThreadPool::shared();
    auto others = [&] { return OutsideWork::unfinishedCount() + (otherUnfinished ? otherUnfinished() : 0); };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeLimitSeconds);
    for (;;) {
        // Idle before the loop runs: whatever the workers sent back was posted by then, so a run that finds
        // nothing to do leaves nothing behind. The pool is looked at on both sides of the other work, which
        // may hand a result to the pool as it finishes and pool tasks may start more of it.
        bool idle = pool.unfinishedTaskCount() == 0 && others() == 0 && pool.unfinishedTaskCount() == 0;
        if (loop.runUntilIdle() == 0 && idle)
            return {};
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        // Workers that finish without posting anything do not wake the loop, so it looks again soon.
        loop.runUntil([&] { return pool.unfinishedTaskCount() == 0 && others() == 0; }, kPollSeconds);
    }
    std::string message = "background work still running after " + formatted("%g", realTimeLimitSeconds)
        + " s: " + counted(pool.unfinishedTaskCount(), "task", "tasks") + " unfinished on the worker queues";
    if (std::size_t other = others())
        message += " and " + std::to_string(other) + " elsewhere";
    return makeError(ErrorCode::Timeout, message);
}

} // namespace base
