#include "gpu/filters/LMGpuPolarPixellateFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuPolarPixellateFilter::LMGpuPolarPixellateFilter(LMGpuSize pixelSize, LMGpuPosition center)
    : LMGpuBaseFilter("polarPixellateKernel", false, false)
    , m_pixelSize(pixelSize)
    , m_center(center)
{
}

void LMGpuPolarPixellateFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_pixelSize, sizeof(m_pixelSize), 0);
    encoder.setBytes(&m_center, sizeof(m_center), 1);
}
