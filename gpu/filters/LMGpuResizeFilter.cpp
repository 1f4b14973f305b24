#include "gpu/filters/LMGpuResizeFilter.h"

#include "gpu/detail/SizeRules.h"

LMGpuResizeFilter::LMGpuResizeFilter(LMGpuSize size)
    : LMGpuBaseFilter("resizeKernel", false, false)
    , m_size(size)
{
}

LMGpuBaseFilter::Size LMGpuResizeFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    return { gpu::detail::truncatedProduct(m_size.width, width), gpu::detail::truncatedProduct(m_size.height, height) };
}

void LMGpuResizeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_size);
}
