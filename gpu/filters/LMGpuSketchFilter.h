#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Pencil sketch: inverted Sobel edges of the luminance. Kernel "sketchKernel".
class LMGpuSketchFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuSketchFilter(float edgeStrength)
        : LMGpuParameterFilter("sketchKernel", edgeStrength)
    {
    }

    float edgeStrength() const { return parameter<0>(); }
    void setEdgeStrength(float edgeStrength) { setParameter<0>(edgeStrength); }
};
