/*
 * A worker thread pulls results from the wrapped source into a queue, and the caller takes them
 * from its front; one mutex guards the queue and both flags, and one condition variable wakes both
 * sides.
 */
#include "platform/av/detail/AheadVideoSource.h"

#include <algorithm>

namespace av::detail {

AheadVideoSource::AheadVideoSource(std::unique_ptr<ExportVideoSource> source, size_t depth)
    : m_source(std::move(source))
    , m_depth(std::max<size_t>(depth, 1))
{
    // Started in the body, when the members that work() uses at once are already built.
    m_thread = std::thread([this] { work(); });
}

AheadVideoSource::~AheadVideoSource()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void AheadVideoSource::work()
{
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_ready.size() < m_depth; });
            if (m_stopping)
                return;
        }
        // Made without the lock, so the caller can take queued pictures meanwhile.
        base::Expected<std::optional<OutputVideoFrame>> result = m_source->next();
        bool last = !result.hasValue() || !result.value();
        {
            std::lock_guard lock(m_mutex);
            m_ready.push_back(std::move(result));
            // Set under the same lock as the push, so next() hands out the final result before it
            // reports none.
            m_sourceDone = last;
        }
        m_changed.notify_all();
        if (last)
            return;
    }
}

base::Expected<std::optional<OutputVideoFrame>> AheadVideoSource::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_sourceDone; });
    if (m_ready.empty())
        return std::optional<OutputVideoFrame>();
    base::Expected<std::optional<OutputVideoFrame>> result = std::move(m_ready.front());
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return result;
}

} // namespace av::detail
