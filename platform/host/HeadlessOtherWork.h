#pragma once

#include <cstddef>
#include <functional>

namespace host {

// Work elsewhere that reports back through the loop (requests in flight), which every headless host waits for
// with the worker queues' work in advance and finishBackgroundWork. None by default: a test that keeps a
// request unanswered on purpose leaves it out. Main thread only; set it back to none when done.
void setHeadlessOtherUnfinishedWork(std::function<std::size_t()> unfinishedCount);

} // namespace host
