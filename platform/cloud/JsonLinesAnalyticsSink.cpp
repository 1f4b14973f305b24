/*
 * Appends each event to a file as a line of JSON, reopening the file each time.
 */
#include "platform/cloud/JsonLinesAnalyticsSink.h"

#include <chrono>
#include <fstream>

#include "platform/base/Log.h"

namespace cloud {

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path file)
    : m_file(std::move(file))
{
}

void JsonLinesAnalyticsSink::record(const AnalyticsEvent& event)
{
    double secondsSince1970
        = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    base::Json line = { { "time", secondsSince1970 }, { "event", event.name }, { "parameters", event.parameters } };
    std::string text = base::dumpCompact(line) + "\n";

    // The line is built before locking; the lock keeps lines from different threads whole and
    // guards m_reportedFailure.
    std::lock_guard lock(m_mutex);
    std::error_code ignored;
    // The error is ignored because a missing directory also makes the open below fail, which is
    // reported.
    std::filesystem::create_directories(m_file.parent_path(), ignored);
    std::ofstream stream(m_file, std::ios::app | std::ios::binary);
    stream << text;
    // Pushes the buffered text out now, so a write error shows in the stream state tested next.
    stream.flush();
    if (!stream && !m_reportedFailure) {
        // Once is enough: a full disk would otherwise fill the console too.
        m_reportedFailure = true;
        base::log("Analytics: cannot write ", m_file.string(), "; events are dropped");
    }
}

} // namespace cloud
