#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the exclusion mode. Kernel "exclusionBlendKernel", which takes no parameters.
class LMGpuExclusionBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuExclusionBlendFilter()
        : LMGpuBaseFilter("exclusionBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
