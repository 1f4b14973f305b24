#pragma once

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuParameterFilter.h"

// Tints shadows and highlights with their own colours; intensities 0 leave the picture unchanged. Kernel
// "highlightShadowTintKernel".
class LMGpuHighlightShadowTintFilter final : public LMGpuParameterFilter<LMGpuColor, float, LMGpuColor, float> {
public:
    LMGpuHighlightShadowTintFilter(LMGpuColor shadowTintColor, float shadowTintIntensity, LMGpuColor highlightTintColor,
        float highlightTintIntensity)
        : LMGpuParameterFilter("highlightShadowTintKernel", shadowTintColor, shadowTintIntensity, highlightTintColor,
            highlightTintIntensity)
    {
    }

    const LMGpuColor& shadowTintColor() const { return parameter<0>(); }
    float shadowTintIntensity() const { return parameter<1>(); }
    const LMGpuColor& highlightTintColor() const { return parameter<2>(); }
    float highlightTintIntensity() const { return parameter<3>(); }
};
