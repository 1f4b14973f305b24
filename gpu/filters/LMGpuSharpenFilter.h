#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Sharpens against the four neighbours; 0 leaves the picture unchanged. Kernel "sharpenKernel".
class LMGpuSharpenFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuSharpenFilter(float sharpeness)
        : LMGpuParameterFilter("sharpenKernel", sharpeness)
    {
    }

    float sharpeness() const { return parameter<0>(); }
    void setSharpeness(float sharpeness) { setParameter<0>(sharpeness); }
};
