/*
 * Keeps the mixture given at construction and sets it as the kernel's only parameter in
 * updateParameters.
 */
#include "gpu/filters/LMGpuAlphaBlendFilter.h"

LMGpuAlphaBlendFilter::LMGpuAlphaBlendFilter(float mixturePercent)
    : LMGpuBaseFilter("alphaBlendKernel", false, false)
    , m_mixturePercent(mixturePercent)
{
}

void LMGpuAlphaBlendFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_mixturePercent);
}
