/*
 * Ties highlightShadowTintKernel to two pairs of colour and strength kept in the parameter base,
 * shadows at positions 0 and 1, highlights at 2 and 3. The accessors reach the values by position,
 * so the template list, the constructor's forwarding order and the indices must change together.
 */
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
    void setShadowTintColor(const LMGpuColor& shadowTintColor) { setParameter<0>(shadowTintColor); }
    float shadowTintIntensity() const { return parameter<1>(); }
    void setShadowTintIntensity(float shadowTintIntensity) { setParameter<1>(shadowTintIntensity); }
    const LMGpuColor& highlightTintColor() const { return parameter<2>(); }
    // Positions 0 and 2 are both colours, and 1 and 3 both floats, so confusing shadow with
    // highlight would still compile.
    void setHighlightTintColor(const LMGpuColor& highlightTintColor) { setParameter<2>(highlightTintColor); }
    float highlightTintIntensity() const { return parameter<3>(); }
    void setHighlightTintIntensity(float highlightTintIntensity) { setParameter<3>(highlightTintIntensity); }
};
