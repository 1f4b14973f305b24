#include "gpu/filters/LMGpuHalftoneFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuHalftoneFilter::LMGpuHalftoneFilter(float fractionalWidth)
    : LMGpuBaseFilter("halftoneKernel", false, false)
    , m_fractionalWidth(fractionalWidth)
{
}

void LMGpuHalftoneFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_fractionalWidth, sizeof(m_fractionalWidth), 0);
}
