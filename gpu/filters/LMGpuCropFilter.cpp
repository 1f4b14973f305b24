/*
 * Derives the crop's output size from the input size.
 */
#include "gpu/filters/LMGpuCropFilter.h"

#include "gpu/detail/SizeRules.h"

LMGpuBaseFilter::Size LMGpuCropFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    // A rect width of 0.5 on 101 texels gives 50.
    return { gpu::detail::truncatedProduct(rect().width, width), gpu::detail::truncatedProduct(rect().height, height) };
}
