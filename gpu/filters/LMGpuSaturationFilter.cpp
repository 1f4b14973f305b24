/*
 * Runs "saturationKernel" with one float, the saturation, read from the filter when the parameters
 * are encoded.
 */
#include "gpu/filters/LMGpuSaturationFilter.h"

LMGpuSaturationFilter::LMGpuSaturationFilter(float saturation)
    : LMGpuBaseFilter("saturationKernel", false, false)
    , m_saturation(saturation)
{
}

void LMGpuSaturationFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_saturation);
}
