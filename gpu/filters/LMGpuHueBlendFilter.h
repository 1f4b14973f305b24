#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the hue mode. Kernel "hueBlendKernel", which takes no parameters.
class LMGpuHueBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuHueBlendFilter()
        : LMGpuBaseFilter("hueBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
