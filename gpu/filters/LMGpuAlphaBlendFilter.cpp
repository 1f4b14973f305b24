#include "gpu/filters/LMGpuAlphaBlendFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuAlphaBlendFilter::LMGpuAlphaBlendFilter(float mixturePercent)
    : LMGpuBaseFilter("alphaBlendKernel", false, false)
    , m_mixturePercent(mixturePercent)
{
}

void LMGpuAlphaBlendFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_mixturePercent, sizeof(m_mixturePercent), 0);
}
