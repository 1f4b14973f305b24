#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Grey picture of the luminance. Kernel "luminanceKernel", which takes no parameters.
class LMGpuLuminanceFilter final : public LMGpuBaseFilter {
public:
    LMGpuLuminanceFilter()
        : LMGpuBaseFilter("luminanceKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
