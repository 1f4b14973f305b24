/*
 * Passes the stored gamma to gammaKernel as its sole parameter when parameters are encoded.
 */
#include "gpu/filters/LMGpuGammaFilter.h"

LMGpuGammaFilter::LMGpuGammaFilter(float gamma)
    : LMGpuBaseFilter("gammaKernel", false, false)
    , m_gamma(gamma)
{
}

void LMGpuGammaFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_gamma);
}
