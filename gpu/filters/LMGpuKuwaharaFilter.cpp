/*
 * Passes the stored radius to kuwaharaKernel as its sole parameter when parameters are encoded.
 */
#include "gpu/filters/LMGpuKuwaharaFilter.h"

LMGpuKuwaharaFilter::LMGpuKuwaharaFilter(std::int64_t radius)
    : LMGpuBaseFilter("kuwaharaKernel", false, false)
    , m_radius(radius)
{
}

void LMGpuKuwaharaFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_radius);
}
