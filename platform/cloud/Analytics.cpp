/*
 * Passes each event to a list of sinks, on the calling thread and in the order they were added.
 * m_mutex guards both the list and the file sink pointer.
 */
#include "platform/cloud/Analytics.h"

#include <algorithm>

#include "platform/base/Paths.h"
#include "platform/cloud/JsonLinesAnalyticsSink.h"

namespace cloud {

Analytics& Analytics::shared()
{
    static Analytics analytics;
    return analytics;
}

std::filesystem::path Analytics::defaultLogFile()
{
    return base::Paths::home() / "Library" / "Logs" / "analytics.jsonl";
}

void Analytics::configure()
{
    std::lock_guard lock(m_mutex);
    // A second call adds nothing; otherwise each event would be written twice.
    if (m_fileSink)
        return;
    m_fileSink = std::make_shared<JsonLinesAnalyticsSink>(defaultLogFile());
    m_sinks.push_back(m_fileSink);
}

bool Analytics::isConfigured() const
{
    std::lock_guard lock(m_mutex);
    return m_fileSink != nullptr;
}

void Analytics::logEvent(std::string name, base::Json parameters)
{
    if (!parameters.is_object())
        parameters = base::Json::object();
    AnalyticsEvent event { std::move(name), std::move(parameters) };
    // The sinks run on a copy, after the lock is released, so one may itself log or change the
    // list without deadlock. A sink removed meanwhile can still get this event; the copy keeps it
    // alive.
    std::vector<std::shared_ptr<AnalyticsSink>> sinks;
    {
        std::lock_guard lock(m_mutex);
        sinks = m_sinks;
    }
    for (const auto& sink : sinks)
        sink->record(event);
}

void Analytics::addSinkForTesting(std::shared_ptr<AnalyticsSink> sink)
{
    std::lock_guard lock(m_mutex);
    m_sinks.push_back(std::move(sink));
}

void Analytics::removeSinkForTesting(const std::shared_ptr<AnalyticsSink>& sink)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_sinks, sink);
}

} // namespace cloud
