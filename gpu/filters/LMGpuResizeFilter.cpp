/*
 * Works out the output size per axis: width 200 with a factor of 0.5 gives 100.
 */
#include "gpu/filters/LMGpuResizeFilter.h"

#include "gpu/detail/SizeRules.h"

LMGpuBaseFilter::Size LMGpuResizeFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    return { gpu::detail::truncatedProduct(size().width, width), gpu::detail::truncatedProduct(size().height, height) };
}
