#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Lays texture 2 over texture 1 by its alpha. Kernel "normalBlendKernel", which takes no parameters.
class LMGpuNormalBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuNormalBlendFilter()
        : LMGpuBaseFilter("normalBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
