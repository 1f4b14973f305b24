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
    void setFractionalWidth(float fractionalWidth) { setParameter<0>(fractionalWidth); }
    float dotScaling() const { return parameter<1>(); }
    void setDotScaling(float dotScaling) { setParameter<1>(dotScaling); }
};
