/*
 * Ties falseColorKernel to two colours kept in the parameter base, the dark end at position 0 and
 * the light end at 1.
 */
#pragma once

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuParameterFilter.h"

// Maps luminance onto a ramp from firstColor (dark) to secondColor (light). Kernel "falseColorKernel".
class LMGpuFalseColorFilter final : public LMGpuParameterFilter<LMGpuColor, LMGpuColor> {
public:
    LMGpuFalseColorFilter(LMGpuColor firstColor, LMGpuColor secondColor)
        : LMGpuParameterFilter("falseColorKernel", firstColor, secondColor)
    {
    }

    const LMGpuColor& firstColor() const { return parameter<0>(); }
    // Both positions hold the same type, so a wrong index would compile and silently change the
    // other end.
    void setFirstColor(const LMGpuColor& firstColor) { setParameter<0>(firstColor); }
    const LMGpuColor& secondColor() const { return parameter<1>(); }
    void setSecondColor(const LMGpuColor& secondColor) { setParameter<1>(secondColor); }
};
