#pragma once

#include <cstddef>
#include <functional>

namespace metal {

enum class Threading {
    Parallel,
    Serial,
};

// Runs body over [0, count) split into bands of at least `minimumGrain`, on the shared thread pool, and
// returns when all are done. Serial runs one band on the calling thread.
void parallelBands(size_t count, size_t minimumGrain, const std::function<void(size_t begin, size_t end)>& body,
    Threading threading = Threading::Parallel);

} // namespace metal
