#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Lays texture 2 over texture 1 by its own alpha scaled by 1 - mixturePercent: 0 shows the overlay as it comes. Kernel
// "alphaBlendKernel".
class LMGpuAlphaBlendFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuAlphaBlendFilter(float mixturePercent)
        : LMGpuParameterFilter("alphaBlendKernel", mixturePercent)
    {
    }

    float mixturePercent() const { return parameter<0>(); }
    void setMixturePercent(float mixturePercent) { setParameter<0>(mixturePercent); }
};
