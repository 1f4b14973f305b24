#include "gpu/filters/LMGpuKuwaharaFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuKuwaharaFilter::LMGpuKuwaharaFilter(std::int64_t radius)
    : LMGpuBaseFilter("kuwaharaKernel", false, false)
    , m_radius(radius)
{
}

void LMGpuKuwaharaFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_radius, sizeof(m_radius), 0);
}
