#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Saturates the less saturated colours more; 0 leaves the picture unchanged. Kernel "vibranceKernel".
class LMGpuVibranceFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuVibranceFilter(float vibrance)
        : LMGpuParameterFilter("vibranceKernel", vibrance)
    {
    }

    float vibrance() const { return parameter<0>(); }
    void setVibrance(float vibrance) { setParameter<0>(vibrance); }
};
