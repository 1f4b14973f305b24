#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/av/detail/ExportVideoSource.h"

namespace av::detail {

// Runs another source on a thread of its own, up to `depth` pictures ahead of the caller, so an export
// composites or decodes the next pictures while the encoder takes the current one. The wrapped source is
// only ever called from that thread, one picture at a time, in order.
class AheadVideoSource final : public ExportVideoSource {
public:
    AheadVideoSource(std::unique_ptr<ExportVideoSource>, size_t depth);
    // Waits for the picture being made, if any, and drops the rest.
    ~AheadVideoSource() override;
    AheadVideoSource(const AheadVideoSource&) = delete;
    AheadVideoSource& operator=(const AheadVideoSource&) = delete;

    // The wrapped source's results in order; after its end or an error, none.
    base::Expected<std::optional<OutputVideoFrame>> next() override;

private:
    void work();

    std::unique_ptr<ExportVideoSource> m_source;
    size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<base::Expected<std::optional<OutputVideoFrame>>> m_ready;
    bool m_stopping { false };
    bool m_sourceDone { false };
    std::thread m_thread;
};

} // namespace av::detail
