#include "gpu/filters/LMGpuDissolveBlendFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuDissolveBlendFilter::LMGpuDissolveBlendFilter(float mixturePercent)
    : LMGpuBaseFilter("dissolveBlendKernel", false, false)
    , m_mixturePercent(mixturePercent)
{
}

void LMGpuDissolveBlendFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_mixturePercent, sizeof(m_mixturePercent), 0);
}
