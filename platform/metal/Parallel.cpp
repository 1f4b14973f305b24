/*
 * Runs small or serial jobs as one direct call and passes larger ones to the pool; an empty range
 * never calls body.
 */
#include "platform/metal/Parallel.h"

#include "platform/base/ThreadPool.h"

namespace metal {

void parallelBands(
    size_t count, size_t minimumGrain, const std::function<void(size_t begin, size_t end)>& body, Threading threading)
{
    if (count == 0)
        return;
    if (threading == Threading::Serial || count <= minimumGrain) {
        body(0, count);
        return;
    }
    base::parallelFor(count, minimumGrain, body);
}

} // namespace metal
