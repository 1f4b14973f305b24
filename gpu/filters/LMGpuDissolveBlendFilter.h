#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Mixes texture 1 and texture 2 by mixturePercent; 0 gives texture 1. Kernel "dissolveBlendKernel".
class LMGpuDissolveBlendFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuDissolveBlendFilter(float mixturePercent)
        : LMGpuParameterFilter("dissolveBlendKernel", mixturePercent)
    {
    }

    float mixturePercent() const { return parameter<0>(); }
    void setMixturePercent(float mixturePercent) { setParameter<0>(mixturePercent); }
};
