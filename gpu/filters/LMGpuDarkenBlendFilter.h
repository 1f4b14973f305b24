#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the darken mode. Kernel "darkenBlendKernel", which takes no parameters.
class LMGpuDarkenBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuDarkenBlendFilter()
        : LMGpuBaseFilter("darkenBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
