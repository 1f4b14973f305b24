#pragma once

#include <filesystem>
#include <mutex>

#include "platform/cloud/AnalyticsSink.h"

namespace cloud {

// Appends each event as one JSON line {"time": seconds since 1970, "event": name, "parameters": {...}}.
// A write failure drops the event with a console line; logging never fails the caller. Thread-safe.
class JsonLinesAnalyticsSink final : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::filesystem::path file);
    void record(const AnalyticsEvent&) override;
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
    bool m_reportedFailure { false };
};

} // namespace cloud
