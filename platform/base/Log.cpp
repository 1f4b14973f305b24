/*
 * Writes log lines to stderr, or to a sink while a capture is in force, with one mutex guarding
 * both the sink and the writing.
 */
#include "platform/base/Log.h"

#include <cstdio>
#include <mutex>

namespace base {

namespace {

    std::mutex& logMutex()
    {
        // Never deleted, so destructors that run at program exit can still log.
        static std::mutex* mutex = new std::mutex;
        return *mutex;
    }

    std::function<void(std::string_view)>& logSink()
    {
        static auto* sink = new std::function<void(std::string_view)>;
        return *sink;
    }

} // namespace

void logLine(std::string_view line)
{
    std::lock_guard lock(logMutex());
    if (auto& sink = logSink()) {
        // Runs with the lock held, so a sink must not log or start a capture itself: the mutex is
        // not recursive.
        sink(line);
        return;
    }
    std::fprintf(stderr, "vantor: %.*s\n", static_cast<int>(line.size()), line.data());
}

ScopedLogCapture::ScopedLogCapture(std::function<void(std::string_view)> sink)
{
    std::lock_guard lock(logMutex());
    m_previous = std::exchange(logSink(), std::move(sink));
}

ScopedLogCapture::~ScopedLogCapture()
{
    std::lock_guard lock(logMutex());
    // Captures must end in the reverse order of their start, or an older sink comes back into
    // force.
    logSink() = std::move(m_previous);
}

} // namespace base
