/*
 * Splits a grid into bands of whole threadgroup rows and calls the kernel once per band, each with
 * its own region.
 */
#include "platform/metal/KernelDispatch.h"

#include <algorithm>

namespace metal {

void runKernel(KernelFunction function, const KernelArgs& args, uint32_t width, uint32_t height, Threading threading)
{
    if (!function || width == 0 || height == 0)
        return;
    // Rounds up so that a partial last row gets a band; the clamp of y1 to height then trims it.
    size_t tileRows = (height + kThreadgroupSide - 1) / kThreadgroupSide;
    // Bands of at least ~64K texels keep the pool's overhead small against the work.
    size_t texelsPerTileRow = size_t(width) * kThreadgroupSide;
    // On very wide grids the division gives 0, and the max keeps at least one tile row per band.
    size_t grain = std::max<size_t>(1, (64 * 1024) / texelsPerTileRow);
    parallelBands(
        tileRows, grain,
        [&](size_t begin, size_t end) {
            GridRegion region;
            region.x0 = 0;
            region.x1 = width;
            region.y0 = uint32_t(begin * kThreadgroupSide);
            region.y1 = uint32_t(std::min<size_t>(height, end * kThreadgroupSide));
            function(args, region);
        },
        threading);
}

} // namespace metal
