#pragma once

#include <string>

#include "platform/av/Time.h"

namespace av {

// A stretch of media time: start and duration, covering [start, start + duration). A plain value.
struct TimeRange {
    Time start { Time::zero() };
    Time duration { Time::zero() };

    static TimeRange fromStartToEnd(Time start, Time end) { return { start, end - start }; }

    bool operator==(const TimeRange&) const = default;

    Time end() const { return start + duration; }
    bool isValid() const { return start.isValid() && duration.isValid() && duration >= Time::zero(); }
    bool isEmpty() const { return !isValid() || duration == Time::zero(); }
    bool contains(Time time) const { return time >= start && time < end(); }
    // The overlap of both ranges; empty (at the later start) when they do not meet.
    [[nodiscard]] TimeRange intersection(TimeRange) const;

    std::string toString() const;
};

} // namespace av
