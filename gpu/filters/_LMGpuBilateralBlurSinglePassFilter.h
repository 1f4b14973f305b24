#pragma once

#include "gpu/LMGpuBaseFilter.h"

// One step of the bilateral blur group: an edge-preserving blur along the direction and stride of the two offsets.
// Kernel "bilateralBlurKernel".
class _LMGpuBilateralBlurSinglePassFilter final : public LMGpuBaseFilter {
public:
    _LMGpuBilateralBlurSinglePassFilter(float distanceNormalizationFactor, float stepOffsetX, float stepOffsetY);

    float distanceNormalizationFactor() const { return m_distanceNormalizationFactor; }
    void setDistanceNormalizationFactor(float distanceNormalizationFactor)
    {
        m_distanceNormalizationFactor = distanceNormalizationFactor;
    }
    float stepOffsetX() const { return m_stepOffsetX; }
    void setStepOffsetX(float stepOffsetX) { m_stepOffsetX = stepOffsetX; }
    float stepOffsetY() const { return m_stepOffsetY; }
    void setStepOffsetY(float stepOffsetY) { m_stepOffsetY = stepOffsetY; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_distanceNormalizationFactor;
    float m_stepOffsetX;
    float m_stepOffsetY;
};
