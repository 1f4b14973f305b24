#include "gpu/filters/LMGpuGammaFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuGammaFilter::LMGpuGammaFilter(float gamma)
    : LMGpuBaseFilter("gammaKernel", false, false)
    , m_gamma(gamma)
{
}

void LMGpuGammaFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_gamma, sizeof(m_gamma), 0);
}
