#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the colour burn mode. Kernel "colorBurnBlendKernel", which takes no parameters.
class LMGpuColorBurnBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuColorBurnBlendFilter()
        : LMGpuBaseFilter("colorBurnBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
