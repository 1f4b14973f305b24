/*
 * Chains two passes of one filter type: the group's input enters the first and its output leaves
 * the second. Each pass steps along one axis, its other offset being 0.
 */
#include "gpu/filters/LMGpuBilateralBlurFilter.h"

LMGpuBilateralBlurFilter::LMGpuBilateralBlurFilter(float distanceNormalizationFactor, float stepOffset)
    : m_filter(base::makeRef<_LMGpuBilateralBlurSinglePassFilter>(distanceNormalizationFactor, stepOffset, 0.0f))
    , m_filter2(base::makeRef<_LMGpuBilateralBlurSinglePassFilter>(distanceNormalizationFactor, 0.0f, stepOffset))
{
    m_filter->addConsumer(m_filter2);
    setInitialFilters({ m_filter });
    setTerminalFilter(m_filter2);
}

void LMGpuBilateralBlurFilter::setDistanceNormalizationFactor(float factor)
{
    // Both passes must get the same factor, as the getter reads only the first.
    m_filter->setDistanceNormalizationFactor(factor);
    m_filter2->setDistanceNormalizationFactor(factor);
}

void LMGpuBilateralBlurFilter::setStepOffset(float stepOffset)
{
    m_filter->setStepOffsetX(stepOffset);
    m_filter2->setStepOffsetY(stepOffset);
}
