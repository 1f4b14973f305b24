#pragma once

#include <string>

#include "platform/base/Json.h"

namespace cloud {

// One logged event: a name and its parameters (texts, Booleans, numbers).
struct AnalyticsEvent {
    std::string name;
    base::Json parameters;
};

// Where Analytics hands events. Sinks are called on the thread that logs.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void record(const AnalyticsEvent&) = 0;
};

} // namespace cloud
