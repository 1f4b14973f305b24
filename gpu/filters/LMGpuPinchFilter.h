#pragma once

#include "gpu/filters/_LMGpuRadialDistortionFilter.h"

// Pinches the picture in around center; scale 0 leaves it unchanged. Kernel "pinchKernel".
class LMGpuPinchFilter final : public _LMGpuRadialDistortionFilter {
public:
    LMGpuPinchFilter(LMGpuPosition center, float radius, float scale)
        : _LMGpuRadialDistortionFilter("pinchKernel", center, radius, scale)
    {
    }
};
