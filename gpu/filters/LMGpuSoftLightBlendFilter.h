#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the soft light mode. Kernel "softLightBlendKernel", which takes no parameters.
class LMGpuSoftLightBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuSoftLightBlendFilter()
        : LMGpuBaseFilter("softLightBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
