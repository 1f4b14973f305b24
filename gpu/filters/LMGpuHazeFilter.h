#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Removes (or, negative, adds) a white haze of strength distance at the top changing by slope per picture height; 0 and
// 0 leave the picture unchanged. Kernel "hazeKernel".
class LMGpuHazeFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuHazeFilter(float distance, float slope)
        : LMGpuParameterFilter("hazeKernel", distance, slope)
    {
    }

    float distance() const { return parameter<0>(); }
    void setDistance(float distance) { setParameter<0>(distance); }
    float slope() const { return parameter<1>(); }
    void setSlope(float slope) { setParameter<1>(slope); }
};
