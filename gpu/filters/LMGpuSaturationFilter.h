#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Mixes each pixel with its luminance; 1 leaves the picture unchanged, 0 makes it grey. Kernel "saturationKernel".
class LMGpuSaturationFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuSaturationFilter(float saturation)
        : LMGpuParameterFilter("saturationKernel", saturation)
    {
    }

    float saturation() const { return parameter<0>(); }
    void setSaturation(float saturation) { setParameter<0>(saturation); }
};
