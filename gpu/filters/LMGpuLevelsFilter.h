#pragma once

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuParameterFilter.h"

// Maps input levels (minimum, middle gamma, maximum) onto output levels per channel. Kernel "levelsKernel".
class LMGpuLevelsFilter final
    : public LMGpuParameterFilter<LMGpuColor, LMGpuColor, LMGpuColor, LMGpuColor, LMGpuColor> {
public:
    LMGpuLevelsFilter(
        LMGpuColor minimum, LMGpuColor middle, LMGpuColor maximum, LMGpuColor minOutput, LMGpuColor maxOutput)
        : LMGpuParameterFilter("levelsKernel", minimum, middle, maximum, minOutput, maxOutput)
    {
    }

    const LMGpuColor& minimum() const { return parameter<0>(); }
    const LMGpuColor& middle() const { return parameter<1>(); }
    const LMGpuColor& maximum() const { return parameter<2>(); }
    const LMGpuColor& minOutput() const { return parameter<3>(); }
    const LMGpuColor& maxOutput() const { return parameter<4>(); }
};
