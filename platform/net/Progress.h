#pragma once

#include <cstdint>

namespace net {

// Bytes moved so far in one direction of a transfer. totalBytes is 0 while the size is unknown.
struct Progress {
    std::int64_t completedBytes { 0 };
    std::int64_t totalBytes { 0 };

    double fractionCompleted() const
    {
        return totalBytes > 0 ? static_cast<double>(completedBytes) / static_cast<double>(totalBytes) : 0;
    }
    bool operator==(const Progress&) const = default;
};

} // namespace net
