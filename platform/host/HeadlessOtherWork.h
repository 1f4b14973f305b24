#pragma once

#include <cstddef>
#include <functional>

#include "platform/base/Hook.h"

namespace host {

// Work elsewhere that reports back through the loop (requests in flight), which every headless host waits for
// with the worker queues' work in advance and finishBackgroundWork, while the returned registration lives.
// None by default: a test that keeps a request unanswered on purpose installs nothing. Main thread only.
using HeadlessOtherWorkRegistration = base::Hook<std::size_t()>::Registration;
HeadlessOtherWorkRegistration installHeadlessOtherUnfinishedWorkForTesting(
    std::function<std::size_t()> unfinishedCount);

} // namespace host
