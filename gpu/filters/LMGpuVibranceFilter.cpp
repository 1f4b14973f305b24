/*
 * Hands the vibrance to its kernel as the one parameter, read when the pass is set up.
 */
#include "gpu/filters/LMGpuVibranceFilter.h"

LMGpuVibranceFilter::LMGpuVibranceFilter(float vibrance)
    : LMGpuBaseFilter("vibranceKernel", false, false)
    , m_vibrance(vibrance)
{
}

void LMGpuVibranceFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_vibrance);
}
