#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Adds brightness to every colour channel; 0 leaves the picture unchanged. Kernel "brightnessKernel".
class LMGpuBrightnessFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuBrightnessFilter(float brightness)
        : LMGpuParameterFilter("brightnessKernel", brightness)
    {
    }

    float brightness() const { return parameter<0>(); }
    void setBrightness(float brightness) { setParameter<0>(brightness); }
};
