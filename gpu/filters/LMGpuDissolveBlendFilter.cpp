/*
 * Passes the stored mixture value to dissolveBlendKernel as its sole parameter when the parameters
 * are encoded.
 */
#include "gpu/filters/LMGpuDissolveBlendFilter.h"

LMGpuDissolveBlendFilter::LMGpuDissolveBlendFilter(float mixturePercent)
    : LMGpuBaseFilter("dissolveBlendKernel", false, false)
    , m_mixturePercent(mixturePercent)
{
}

void LMGpuDissolveBlendFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_mixturePercent);
}
