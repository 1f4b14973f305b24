#include "gpu/filters/_LMGpuBilateralBlurSinglePassFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuBilateralBlurSinglePassFilter::_LMGpuBilateralBlurSinglePassFilter(
    float distanceNormalizationFactor, float stepOffsetX, float stepOffsetY)
    : LMGpuBaseFilter("bilateralBlurKernel", false, false)
    , m_distanceNormalizationFactor(distanceNormalizationFactor)
    , m_stepOffsetX(stepOffsetX)
    , m_stepOffsetY(stepOffsetY)
{
}

void _LMGpuBilateralBlurSinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_distanceNormalizationFactor, sizeof(m_distanceNormalizationFactor), 0);
    encoder.setBytes(&m_stepOffsetX, sizeof(m_stepOffsetX), 1);
    encoder.setBytes(&m_stepOffsetY, sizeof(m_stepOffsetY), 2);
}
