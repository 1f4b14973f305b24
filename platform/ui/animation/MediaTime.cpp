/*
 * Supplies animation time, asking for the main run loop afresh on each call.
 */
#include "platform/ui/animation/MediaTime.h"

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

namespace ui {

double currentMediaTime()
{
    if (auto* loop = base::RunLoop::main())
        return loop->now();
    return base::RealClock::shared().now();
}

} // namespace ui
