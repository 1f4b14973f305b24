#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Reduces each colour channel to colorLevels steps. Kernel "posterizeKernel".
class LMGpuPosterizeFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuPosterizeFilter(float colorLevels)
        : LMGpuParameterFilter("posterizeKernel", colorLevels)
    {
    }

    float colorLevels() const { return parameter<0>(); }
    void setColorLevels(float colorLevels) { setParameter<0>(colorLevels); }
};
