#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuPosition.h"
#include "gpu/Simd.h"

// Darkens towards the edges with color, from start to end distance from center (fractions of the picture). Kernel
// "vignetteKernel".
class LMGpuVignetteFilter final : public LMGpuParameterFilter<LMGpuPosition, gpu::Float3, float, float> {
public:
    LMGpuVignetteFilter(LMGpuPosition center, gpu::Float3 color, float start, float end)
        : LMGpuParameterFilter("vignetteKernel", center, color, start, end)
    {
    }

    LMGpuPosition center() const { return parameter<0>(); }
    void setCenter(LMGpuPosition center) { setParameter<0>(center); }
    const gpu::Float3& color() const { return parameter<1>(); }
    void setColor(const gpu::Float3& color) { setParameter<1>(color); }
    float start() const { return parameter<2>(); }
    void setStart(float start) { setParameter<2>(start); }
    float end() const { return parameter<3>(); }
    void setEnd(float end) { setParameter<3>(end); }
};
