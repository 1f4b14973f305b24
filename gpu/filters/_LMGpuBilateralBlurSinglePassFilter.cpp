/*
 * Hands one blur step its distance factor and its offsets.
 */
#include "gpu/filters/_LMGpuBilateralBlurSinglePassFilter.h"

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
    // The two offsets together give direction and stride, so swapping them would turn the blur to
    // the other axis.
    setParameters(encoder, m_distanceNormalizationFactor, m_stepOffsetX, m_stepOffsetY);
}
