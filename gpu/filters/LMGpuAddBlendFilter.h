#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the add mode. Kernel "addBlendKernel", which takes no parameters.
class LMGpuAddBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuAddBlendFilter()
        : LMGpuBaseFilter("addBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
