#pragma once

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/LMGpuBilateralBlurFilter.h"
#include "gpu/filters/LMGpuSobelEdgeDetectionFilter.h"
#include "gpu/filters/_LMGpuBeautyCombinationFilter.h"

// Skin smoothing: a bilateral blur and a Sobel edge picture combined with the input by smoothDegree. The
// combination pass takes the smoothed picture at texture 1, the edges at 2 and the input at 3.
class LMGpuBeautyFilter final : public LMGpuBaseFilterGroup {
public:
    LMGpuBeautyFilter(float distanceNormalizationFactor, float stepOffset, float edgeStrength, float smoothDegree);

    float distanceNormalizationFactor() const { return m_blurFilter->distanceNormalizationFactor(); }
    void setDistanceNormalizationFactor(float factor) { m_blurFilter->setDistanceNormalizationFactor(factor); }
    float stepOffset() const { return m_blurFilter->stepOffset(); }
    void setStepOffset(float stepOffset) { m_blurFilter->setStepOffset(stepOffset); }
    float edgeStrength() const { return m_edgeDetectionFilter->edgeStrength(); }
    void setEdgeStrength(float strength) { m_edgeDetectionFilter->setEdgeStrength(strength); }
    float smoothDegree() const { return m_combinationFilter->smoothDegree(); }
    void setSmoothDegree(float degree) { m_combinationFilter->setSmoothDegree(degree); }

    // The members: the smoothing blur, the edge picture and the pass that combines both with the input.
    const Ref<LMGpuBilateralBlurFilter>& blurFilter() const { return m_blurFilter; }
    const Ref<LMGpuSobelEdgeDetectionFilter>& edgeDetectionFilter() const { return m_edgeDetectionFilter; }
    const Ref<_LMGpuBeautyCombinationFilter>& combinationFilter() const { return m_combinationFilter; }

private:
    Ref<LMGpuBilateralBlurFilter> m_blurFilter;
    Ref<LMGpuSobelEdgeDetectionFilter> m_edgeDetectionFilter;
    Ref<_LMGpuBeautyCombinationFilter> m_combinationFilter;
};
