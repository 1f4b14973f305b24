#include "gpu/filters/LMGpuFalseColorFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuFalseColorFilter::LMGpuFalseColorFilter(LMGpuColor firstColor, LMGpuColor secondColor)
    : LMGpuBaseFilter("falseColorKernel", false, false)
    , m_firstColor(firstColor)
    , m_secondColor(secondColor)
{
}

void LMGpuFalseColorFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_firstColor, sizeof(m_firstColor), 0);
    encoder.setBytes(&m_secondColor, sizeof(m_secondColor), 1);
}
