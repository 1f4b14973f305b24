#pragma once

#include "gpu/filters/_LMGpuRadialDistortionFilter.h"

// Bulges the picture out around center; scale 0 leaves it unchanged. Kernel "bulgeKernel".
class LMGpuBulgeFilter final : public _LMGpuRadialDistortionFilter {
public:
    LMGpuBulgeFilter(LMGpuPosition center, float radius, float scale)
        : _LMGpuRadialDistortionFilter("bulgeKernel", center, radius, scale)
    {
    }
};
