#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the colour mode. Kernel "colorBlendKernel", which takes no parameters.
class LMGpuColorBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuColorBlendFilter()
        : LMGpuBaseFilter("colorBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
