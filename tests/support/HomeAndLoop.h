#pragma once

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "tests/support/TempHome.h"

namespace testing_support {

// A fresh home and the main run loop on a manual clock: where a test of anything that saves files or posts
// work back to the main loop starts. Fixtures inherit it ahead of their own members, so the loop is there
// before anything that posts to it and outlives it.
struct HomeAndLoop {
    TempHome home;
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop installed { loop };
};

// The main run loop on a manual clock alone, for fixtures whose home comes with more than HomeAndLoop's.
struct ManualMainLoop {
    explicit ManualMainLoop(double start = 0)
        : clock(start)
    {
    }

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop installed { loop };
};

} // namespace testing_support
