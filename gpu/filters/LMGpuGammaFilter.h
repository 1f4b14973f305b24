#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Raises colours to the power gamma; 1 leaves the picture unchanged. Kernel "gammaKernel".
class LMGpuGammaFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuGammaFilter(float gamma)
        : LMGpuParameterFilter("gammaKernel", gamma)
    {
    }

    float gamma() const { return parameter<0>(); }
    void setGamma(float gamma) { setParameter<0>(gamma); }
};
