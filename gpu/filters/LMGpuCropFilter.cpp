#include "gpu/filters/LMGpuCropFilter.h"

#include "gpu/detail/SizeRules.h"

LMGpuCropFilter::LMGpuCropFilter(LMGpuRect rect)
    : LMGpuBaseFilter("cropKernel", false, false)
    , m_rect(rect)
{
}

LMGpuBaseFilter::Size LMGpuCropFilter::outputTextureSize(std::int64_t width, std::int64_t height) const
{
    return { gpu::detail::truncatedProduct(m_rect.width, width), gpu::detail::truncatedProduct(m_rect.height, height) };
}

void LMGpuCropFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_rect);
}
