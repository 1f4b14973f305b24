#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the source-over mode. Kernel "sourceOverBlendKernel", which takes no parameters.
class LMGpuSourceOverBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuSourceOverBlendFilter()
        : LMGpuBaseFilter("sourceOverBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
