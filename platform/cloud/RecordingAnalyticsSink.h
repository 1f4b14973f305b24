#pragma once

#include <mutex>
#include <vector>

#include "platform/cloud/AnalyticsSink.h"

namespace cloud {

// Keeps events in memory so tests can check what was logged. Thread-safe.
class RecordingAnalyticsSink final : public AnalyticsSink {
public:
    void record(const AnalyticsEvent&) override;
    std::vector<AnalyticsEvent> events() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<AnalyticsEvent> m_events;
};

} // namespace cloud
