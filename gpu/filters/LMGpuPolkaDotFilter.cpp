#include "gpu/filters/LMGpuPolkaDotFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuPolkaDotFilter::LMGpuPolkaDotFilter(float fractionalWidth, float dotScaling)
    : LMGpuBaseFilter("polkaDotKernel", false, false)
    , m_fractionalWidth(fractionalWidth)
    , m_dotScaling(dotScaling)
{
}

void LMGpuPolkaDotFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_fractionalWidth, sizeof(m_fractionalWidth), 0);
    encoder.setBytes(&m_dotScaling, sizeof(m_dotScaling), 1);
}
