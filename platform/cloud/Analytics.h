#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/cloud/AnalyticsSink.h"

namespace cloud {

// Stands in for the analytics service client: logEvent hands each event to the installed sinks at once.
// configure() installs the JSON-lines file sink ($VANTOR_HOME/Library/Logs/analytics.jsonl); tests add a
// RecordingAnalyticsSink. Nothing is sent anywhere. Thread-safe.
class Analytics {
public:
    static Analytics& shared();

    void configure();
    bool isConfigured() const;
    static std::filesystem::path defaultLogFile();

    // Parameters must be a JSON object (or null for none); anything else is logged as no parameters.
    void logEvent(std::string name, base::Json parameters = base::Json::object());

    void addSinkForTesting(std::shared_ptr<AnalyticsSink>);
    void removeSinkForTesting(const std::shared_ptr<AnalyticsSink>&);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<AnalyticsSink>> m_sinks;
    std::shared_ptr<AnalyticsSink> m_fileSink;
};

} // namespace cloud
