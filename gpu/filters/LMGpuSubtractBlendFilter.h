#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the subtract mode. Kernel "subtractBlendKernel", which takes no parameters.
class LMGpuSubtractBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuSubtractBlendFilter()
        : LMGpuBaseFilter("subtractBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
