#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blends texture 2 over texture 1 in the overlay mode. Kernel "overlayBlendKernel", which takes no parameters.
class LMGpuOverlayBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuOverlayBlendFilter()
        : LMGpuBaseFilter("overlayBlendKernel", false, false)
    {
    }

    void updateParameters(metal::ComputeCommandEncoder&) override { }
};
