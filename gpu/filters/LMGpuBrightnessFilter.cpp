#include "gpu/filters/LMGpuBrightnessFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuBrightnessFilter::LMGpuBrightnessFilter(float brightness)
    : LMGpuBaseFilter("brightnessKernel", false, false)
    , m_brightness(brightness)
{
}

void LMGpuBrightnessFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_brightness, sizeof(m_brightness), 0);
}
