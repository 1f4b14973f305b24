#pragma once

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/_LMGpuBilateralBlurSinglePassFilter.h"

// An edge-preserving blur in a horizontal pass followed by a vertical one. distanceNormalizationFactor acts
// on both passes; stepOffset is the stride of the first pass along x and of the second along y.
class LMGpuBilateralBlurFilter final : public LMGpuBaseFilterGroup {
public:
    LMGpuBilateralBlurFilter(float distanceNormalizationFactor, float stepOffset);

    float distanceNormalizationFactor() const { return m_filter->distanceNormalizationFactor(); }
    void setDistanceNormalizationFactor(float factor);
    float stepOffset() const { return m_filter->stepOffsetX(); }
    void setStepOffset(float stepOffset);

    const Ref<_LMGpuBilateralBlurSinglePassFilter>& filter() const { return m_filter; }
    const Ref<_LMGpuBilateralBlurSinglePassFilter>& filter2() const { return m_filter2; }

private:
    Ref<_LMGpuBilateralBlurSinglePassFilter> m_filter;
    Ref<_LMGpuBilateralBlurSinglePassFilter> m_filter2;
};
