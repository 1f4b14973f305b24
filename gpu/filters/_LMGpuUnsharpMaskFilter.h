#pragma once

#include "gpu/LMGpuParameterFilter.h"

// The combining step of the unsharp mask group: texture 1 the blurred picture, texture 2 the group input. Kernel
// "unsharpMaskKernel".
class _LMGpuUnsharpMaskFilter final : public LMGpuParameterFilter<float> {
public:
    explicit _LMGpuUnsharpMaskFilter(float intensity)
        : LMGpuParameterFilter("unsharpMaskKernel", intensity)
    {
    }

    float intensity() const { return parameter<0>(); }
    void setIntensity(float intensity) { setParameter<0>(intensity); }
};
