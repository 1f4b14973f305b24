#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the screen mode. Kernel "screenBlendKernel", which takes no parameters.
class LMGpuScreenBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuScreenBlendFilter()
        : LMGpuBaseFilter("screenBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
