#include "platform/gfx/detail/Parallel.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ThreadPool.h"

namespace gfx::detail {

// Below this much work (roughly pixel operations) per band, handing bands to the pool costs more than it saves.
constexpr double kMinimumBandWork = 64 * 1024;

void parallelFor(int count, double costPerItem, const std::function<void(int, int)>& work)
{
    if (count <= 0)
        return;
    double grain = std::ceil(kMinimumBandWork / std::max(costPerItem, 1.0));
    base::parallelFor(size_t(count), size_t(std::min(grain, double(count))),
        [&](size_t begin, size_t end) { work(int(begin), int(end)); });
}

} // namespace gfx::detail
