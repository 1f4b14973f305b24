#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the luminosity mode. Kernel "luminosityBlendKernel", which takes no parameters.
class LMGpuLuminosityBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuLuminosityBlendFilter()
        : LMGpuBaseFilter("luminosityBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
