#include "tests/support/Idle.h"

#include <gtest/gtest.h>

#include "platform/base/BackgroundWork.h"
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

} // namespace testing_support
