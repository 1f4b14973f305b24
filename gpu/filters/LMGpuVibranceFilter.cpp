#include "gpu/filters/LMGpuVibranceFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuVibranceFilter::LMGpuVibranceFilter(float vibrance)
    : LMGpuBaseFilter("vibranceKernel", false, false)
    , m_vibrance(vibrance)
{
}

void LMGpuVibranceFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_vibrance, sizeof(m_vibrance), 0);
}
