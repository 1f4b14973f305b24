#include "gpu/filters/LMGpuLevelsFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuLevelsFilter::LMGpuLevelsFilter(
    LMGpuColor minimum, LMGpuColor middle, LMGpuColor maximum, LMGpuColor minOutput, LMGpuColor maxOutput)
    : LMGpuBaseFilter("levelsKernel", false, false)
    , m_minimum(minimum)
    , m_middle(middle)
    , m_maximum(maximum)
    , m_minOutput(minOutput)
    , m_maxOutput(maxOutput)
{
}

void LMGpuLevelsFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_minimum, sizeof(m_minimum), 0);
    encoder.setBytes(&m_middle, sizeof(m_middle), 1);
    encoder.setBytes(&m_maximum, sizeof(m_maximum), 2);
    encoder.setBytes(&m_minOutput, sizeof(m_minOutput), 3);
    encoder.setBytes(&m_maxOutput, sizeof(m_maxOutput), 4);
}
