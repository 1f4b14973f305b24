/*
 * Keeps recorded events in memory, in order, under one mutex.
 */
#include "platform/cloud/RecordingAnalyticsSink.h"

namespace cloud {

void RecordingAnalyticsSink::record(const AnalyticsEvent& event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(event);
}

// Returns a copy, so callers can read it while recording goes on.
std::vector<AnalyticsEvent> RecordingAnalyticsSink::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

void RecordingAnalyticsSink::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

} // namespace cloud
