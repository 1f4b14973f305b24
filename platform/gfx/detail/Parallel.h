#pragma once

#include <functional>

namespace gfx::detail {

// Splits [0, count) into contiguous bands and runs `work(begin, end)` on them on the shared thread pool,
// returning when all are done; bands are big enough that each holds a worthwhile amount of work, given the
// cost of one item (about one per pixel), so small jobs run on the calling thread.
void parallelFor(int count, double costPerItem, const std::function<void(int begin, int end)>& work);

} // namespace gfx::detail
