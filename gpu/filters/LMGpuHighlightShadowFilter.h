#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Lifts shadows and pulls down highlights; shadows 0 and highlights 1 leave the picture unchanged. Kernel
// "highlightShadowKernel".
class LMGpuHighlightShadowFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuHighlightShadowFilter(float shadows, float highlights)
        : LMGpuParameterFilter("highlightShadowKernel", shadows, highlights)
    {
    }

    float shadows() const { return parameter<0>(); }
    void setShadows(float shadows) { setParameter<0>(shadows); }
    float highlights() const { return parameter<1>(); }
    void setHighlights(float highlights) { setParameter<1>(highlights); }
};
