#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the linear burn mode. Kernel "linearBurnBlendKernel", which takes no parameters.
class LMGpuLinearBurnBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuLinearBurnBlendFilter()
        : LMGpuBaseFilter("linearBurnBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
