#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Keeps texture 1 where texture 2, the mask, is white and opaque, and clears it where the mask is black or transparent.
// Kernel "maskBlendKernel", which takes no parameters.
class LMGpuMaskBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuMaskBlendFilter()
        : LMGpuBaseFilter("maskBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
