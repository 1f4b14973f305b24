#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Blurs along a line at blurAngle degrees; size 0 leaves the picture unchanged. Kernel "motionBlurKernel".
class LMGpuMotionBlurFilter final : public LMGpuParameterFilter<float, float> {
public:
    LMGpuMotionBlurFilter(float blurSize, float blurAngle)
        : LMGpuParameterFilter("motionBlurKernel", blurSize, blurAngle)
    {
    }

    float blurSize() const { return parameter<0>(); }
    void setBlurSize(float blurSize) { setParameter<0>(blurSize); }
    float blurAngle() const { return parameter<1>(); }
    void setBlurAngle(float blurAngle) { setParameter<1>(blurAngle); }
};
