#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Turns pixels white above the luminance threshold and black below it. Kernel "luminanceThresholdKernel".
class LMGpuLuminanceThresholdFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuLuminanceThresholdFilter(float threshold)
        : LMGpuParameterFilter("luminanceThresholdKernel", threshold)
    {
    }

    float threshold() const { return parameter<0>(); }
    void setThreshold(float threshold) { setParameter<0>(threshold); }
};
