#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the divide mode. Kernel "divideBlendKernel", which takes no parameters.
class LMGpuDivideBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuDivideBlendFilter()
        : LMGpuBaseFilter("divideBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
