/*
 * Computes overlaps of half-open time ranges and prints them.
 */
#include "platform/av/TimeRange.h"

#include <algorithm>

namespace av {

TimeRange TimeRange::intersection(TimeRange other) const
{
    if (!isValid() || !other.isValid())
        return { Time::invalid(), Time::invalid() };
    Time lower = std::max(start, other.start);
    Time upper = std::min(end(), other.end());
    // For [0, 2) and [5, 6) upper is 2 and lower 5; raising upper to 5 avoids a negative duration.
    if (upper < lower)
        upper = lower;
    return fromStartToEnd(lower, upper);
}

std::string TimeRange::toString() const
{
    return "[" + start.toString() + ", " + end().toString() + ")";
}

} // namespace av
