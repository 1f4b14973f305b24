/*
 * Ties levelsKernel to five colours kept in the parameter base, the input levels at positions 0 to
 * 2 and the output levels at 3 and 4. The accessors reach them by position, so the constructor's
 * forwarding order and the indices must agree.
 */
#pragma once

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuParameterFilter.h"

// Maps input levels (minimum, middle gamma, maximum) onto output levels per channel. Kernel "levelsKernel".
class LMGpuLevelsFilter final
    : public LMGpuParameterFilter<LMGpuColor, LMGpuColor, LMGpuColor, LMGpuColor, LMGpuColor> {
public:
    // All five arguments have the same type, so a caller that swaps two of them gets no compile
    // error, just a different mapping.
    LMGpuLevelsFilter(
        LMGpuColor minimum, LMGpuColor middle, LMGpuColor maximum, LMGpuColor minOutput, LMGpuColor maxOutput)
        : LMGpuParameterFilter("levelsKernel", minimum, middle, maximum, minOutput, maxOutput)
    {
    }

    const LMGpuColor& minimum() const { return parameter<0>(); }
    void setMinimum(const LMGpuColor& minimum) { setParameter<0>(minimum); }
    const LMGpuColor& middle() const { return parameter<1>(); }
    void setMiddle(const LMGpuColor& middle) { setParameter<1>(middle); }
    const LMGpuColor& maximum() const { return parameter<2>(); }
    void setMaximum(const LMGpuColor& maximum) { setParameter<2>(maximum); }
    const LMGpuColor& minOutput() const { return parameter<3>(); }
    void setMinOutput(const LMGpuColor& minOutput) { setParameter<3>(minOutput); }
    const LMGpuColor& maxOutput() const { return parameter<4>(); }
    void setMaxOutput(const LMGpuColor& maxOutput) { setParameter<4>(maxOutput); }
};
