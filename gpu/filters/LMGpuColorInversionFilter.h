#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Inverts the colour channels. Kernel "colorInversionKernel", which takes no parameters.
class LMGpuColorInversionFilter final : public LMGpuBaseFilter {
public:
    LMGpuColorInversionFilter()
        : LMGpuBaseFilter("colorInversionKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
