#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the saturation mode. Kernel "saturationBlendKernel", which takes no parameters.
class LMGpuSaturationBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuSaturationBlendFilter()
        : LMGpuBaseFilter("saturationBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
