#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the colour dodge mode. Kernel "colorDodgeBlendKernel", which takes no parameters.
class LMGpuColorDodgeBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuColorDodgeBlendFilter()
        : LMGpuBaseFilter("colorDodgeBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
