#include "gpu/filters/LMGpuPixellateFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuPixellateFilter::LMGpuPixellateFilter(float fractionalWidth)
    : LMGpuBaseFilter("pixellateKernel", false, false)
    , m_fractionalWidth(fractionalWidth)
{
}

void LMGpuPixellateFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_fractionalWidth, sizeof(m_fractionalWidth), 0);
}
