/*
 * Passes the stored brightness to brightnessKernel as its sole parameter whenever the parameters
 * are encoded.
 */
#include "gpu/filters/LMGpuBrightnessFilter.h"

LMGpuBrightnessFilter::LMGpuBrightnessFilter(float brightness)
    : LMGpuBaseFilter("brightnessKernel", false, false)
    , m_brightness(brightness)
{
}

void LMGpuBrightnessFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_brightness);
}
