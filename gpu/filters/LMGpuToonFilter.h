#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Cartoon look: dark outlines where edges exceed threshold and colours quantised to quantizationLevels. Kernel
// "toonKernel".
class LMGpuToonFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuToonFilter(float threshold, float quantizationLevels)
        : LMGpuParameterFilter("toonKernel", threshold, quantizationLevels)
    {
    }

    float threshold() const { return parameter<0>(); }
    void setThreshold(float threshold) { setParameter<0>(threshold); }
    float quantizationLevels() const { return parameter<1>(); }
    void setQuantizationLevels(float quantizationLevels) { setParameter<1>(quantizationLevels); }
};
