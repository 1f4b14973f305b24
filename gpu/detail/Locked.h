#pragma once

#include <mutex>
#include <utility>

namespace gpu::detail {

// A node's setting read or written under the node's own lock.
template<typename T> T readLocked(std::mutex& lock, const T& field)
{
    std::lock_guard guard(lock);
    return field;
}

template<typename T, typename Value> void writeLocked(std::mutex& lock, T& field, Value&& value)
{
    std::lock_guard guard(lock);
    field = std::forward<Value>(value);
}

} // namespace gpu::detail
