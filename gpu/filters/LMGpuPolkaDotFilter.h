#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Coloured dots on black, fractionalWidth of the picture's width apart. Kernel "polkaDotKernel".
class LMGpuPolkaDotFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuPolkaDotFilter(float fractionalWidth, float dotScaling)
        : LMGpuParameterFilter("polkaDotKernel", fractionalWidth, dotScaling)
    {
    }

    float fractionalWidth() const { return parameter<0>(); }
    float dotScaling() const { return parameter<1>(); }
};
