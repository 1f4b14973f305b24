#pragma once

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuParameterFilter.h"

// Tints the picture's luminance with one colour; intensity 0 leaves the picture unchanged. Kernel "monochromeKernel".
class LMGpuMonochromeFilter final : public LMGpuParameterFilter<LMGpuColor, float> {
public:
    LMGpuMonochromeFilter(LMGpuColor color, float intensity)
        : LMGpuParameterFilter("monochromeKernel", color, intensity)
    {
    }

    const LMGpuColor& color() const { return parameter<0>(); }
    void setColor(const LMGpuColor& color) { setParameter<0>(color); }
    float intensity() const { return parameter<1>(); }
    void setIntensity(float intensity) { setParameter<1>(intensity); }
};
