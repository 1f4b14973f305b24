#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the difference mode. Kernel "differenceBlendKernel", which takes no parameters.
class LMGpuDifferenceBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuDifferenceBlendFilter()
        : LMGpuBaseFilter("differenceBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
