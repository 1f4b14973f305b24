#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the hard light mode. Kernel "hardLightBlendKernel", which takes no parameters.
class LMGpuHardLightBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuHardLightBlendFilter()
        : LMGpuBaseFilter("hardLightBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
