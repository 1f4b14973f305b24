#pragma once

#include "gpu/LMGpuParameterFilter.h"

// One step of the bilateral blur group: an edge-preserving blur along the direction and stride of the two offsets.
// Kernel "bilateralBlurKernel".
class _LMGpuBilateralBlurSinglePassFilter final : public LMGpuParameterFilter<float, float, float> {
public:
    _LMGpuBilateralBlurSinglePassFilter(float distanceNormalizationFactor, float stepOffsetX, float stepOffsetY)
        : LMGpuParameterFilter("bilateralBlurKernel", distanceNormalizationFactor, stepOffsetX, stepOffsetY)
    {
    }

    float distanceNormalizationFactor() const { return parameter<0>(); }
    void setDistanceNormalizationFactor(float distanceNormalizationFactor)
    {
        setParameter<0>(distanceNormalizationFactor);
    }
    float stepOffsetX() const { return parameter<1>(); }
    void setStepOffsetX(float stepOffsetX) { setParameter<1>(stepOffsetX); }
    float stepOffsetY() const { return parameter<2>(); }
    void setStepOffsetY(float stepOffsetY) { setParameter<2>(stepOffsetY); }
};
