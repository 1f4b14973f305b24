#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace base {

// Console diagnostics for developers: one line per call on stderr. Never pass secrets (tokens, keys,
// personal data) through it. Thread-safe.
void logLine(std::string_view line);

template<typename... Args> void log(Args&&... args)
{
    std::ostringstream stream;
    (stream << ... << std::forward<Args>(args));
    logLine(stream.str());
}

// Replaces stderr as the destination for as long as it lives, so a test can check what was logged.
class ScopedLogCapture {
public:
    explicit ScopedLogCapture(std::function<void(std::string_view)> sink);
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

private:
    std::function<void(std::string_view)> m_previous;
};

} // namespace base
