/*
 * Reads the steady clock as fractional seconds, through one shared instance built on first use.
 */
#include "platform/base/Clock.h"

#include <chrono>

namespace base {

double RealClock::now() const
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

RealClock& RealClock::shared()
{
    static RealClock clock;
    return clock;
}

} // namespace base
