#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the lighten mode. Kernel "lightenBlendKernel", which takes no parameters.
class LMGpuLightenBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuLightenBlendFilter()
        : LMGpuBaseFilter("lightenBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
