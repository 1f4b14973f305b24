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
    const LMGpuColor& secondColor() const { return parameter<1>(); }
};
