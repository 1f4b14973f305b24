#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Sobel edge magnitude of the luminance, scaled by edgeStrength. Kernel "sobelEdgeDetectionKernel".
class LMGpuSobelEdgeDetectionFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuSobelEdgeDetectionFilter(float edgeStrength)
        : LMGpuParameterFilter("sobelEdgeDetectionKernel", edgeStrength)
    {
    }

    float edgeStrength() const { return parameter<0>(); }
    void setEdgeStrength(float edgeStrength) { setParameter<0>(edgeStrength); }
};
