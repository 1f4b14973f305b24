#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Scales contrast about mid-grey; 1 leaves the picture unchanged. Kernel "contrastKernel".
class LMGpuContrastFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuContrastFilter(float contrast)
        : LMGpuParameterFilter("contrastKernel", contrast)
    {
    }

    float contrast() const { return parameter<0>(); }
    void setContrast(float contrast) { setParameter<0>(contrast); }
};
