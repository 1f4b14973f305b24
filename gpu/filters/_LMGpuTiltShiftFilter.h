#pragma once

#include "gpu/LMGpuParameterFilter.h"

// The combining step of the tilt shift group: texture 1 the blurred picture, texture 2 the group input. Kernel
// "tiltShiftKernel".
class _LMGpuTiltShiftFilter final : public LMGpuParameterFilter<float, float, float> {
public:
    _LMGpuTiltShiftFilter(float topFocusLevel, float bottomFocusLevel, float focusFallOffRate)
        : LMGpuParameterFilter("tiltShiftKernel", topFocusLevel, bottomFocusLevel, focusFallOffRate)
    {
    }

    float topFocusLevel() const { return parameter<0>(); }
    void setTopFocusLevel(float topFocusLevel) { setParameter<0>(topFocusLevel); }
    float bottomFocusLevel() const { return parameter<1>(); }
    void setBottomFocusLevel(float bottomFocusLevel) { setParameter<1>(bottomFocusLevel); }
    float focusFallOffRate() const { return parameter<2>(); }
    void setFocusFallOffRate(float focusFallOffRate) { setParameter<2>(focusFallOffRate); }
};
