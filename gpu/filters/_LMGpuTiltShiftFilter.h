#pragma once

#include "gpu/LMGpuBaseFilter.h"

// The combining step of the tilt shift group: texture 1 the blurred picture, texture 2 the group input. Kernel
// "tiltShiftKernel".
class _LMGpuTiltShiftFilter final : public LMGpuBaseFilter {
public:
    _LMGpuTiltShiftFilter(float topFocusLevel, float bottomFocusLevel, float focusFallOffRate);

    float topFocusLevel() const { return m_topFocusLevel; }
    void setTopFocusLevel(float topFocusLevel) { m_topFocusLevel = topFocusLevel; }
    float bottomFocusLevel() const { return m_bottomFocusLevel; }
    void setBottomFocusLevel(float bottomFocusLevel) { m_bottomFocusLevel = bottomFocusLevel; }
    float focusFallOffRate() const { return m_focusFallOffRate; }
    void setFocusFallOffRate(float focusFallOffRate) { m_focusFallOffRate = focusFallOffRate; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_topFocusLevel;
    float m_bottomFocusLevel;
    float m_focusFallOffRate;
};
