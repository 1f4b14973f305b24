#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Multiplies colours by 2 to the power exposure (stops); 0 leaves the picture unchanged. Kernel "exposureKernel".
class LMGpuExposureFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuExposureFilter(float exposure)
        : LMGpuParameterFilter("exposureKernel", exposure)
    {
    }

    float exposure() const { return parameter<0>(); }
    void setExposure(float exposure) { setParameter<0>(exposure); }
};
