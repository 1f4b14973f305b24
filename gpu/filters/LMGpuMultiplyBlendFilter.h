#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the multiply mode. Kernel "multiplyBlendKernel", which takes no parameters.
class LMGpuMultiplyBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuMultiplyBlendFilter()
        : LMGpuBaseFilter("multiplyBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
