#include "gpu/filters/LMGpuSaturationFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuSaturationFilter::LMGpuSaturationFilter(float saturation)
    : LMGpuBaseFilter("saturationKernel", false, false)
    , m_saturation(saturation)
{
}

void LMGpuSaturationFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_saturation, sizeof(m_saturation), 0);
}
