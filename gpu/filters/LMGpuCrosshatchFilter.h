/*
 * Ties crosshatchKernel to two floats kept in the parameter base, spacing at position 0 and line
 * width at 1.
 */
#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Black and white crosshatch shading of the luminance. Kernel "crosshatchKernel".
class LMGpuCrosshatchFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuCrosshatchFilter(float crosshatchSpacing, float lineWidth)
        : LMGpuParameterFilter("crosshatchKernel", crosshatchSpacing, lineWidth)
    {
    }

    float crosshatchSpacing() const { return parameter<0>(); }
    // The index follows the template list; with two floats the compiler cannot catch a wrong one.
    void setCrosshatchSpacing(float crosshatchSpacing) { setParameter<0>(crosshatchSpacing); }
    float lineWidth() const { return parameter<1>(); }
    void setLineWidth(float lineWidth) { setParameter<1>(lineWidth); }
};
