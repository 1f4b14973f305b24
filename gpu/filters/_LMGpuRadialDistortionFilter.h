#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuPosition.h"

// Moves the picture radially around center within radius by scale; scale 0 leaves it unchanged. The bulge and
// the pinch differ only in their kernel.
class _LMGpuRadialDistortionFilter : public LMGpuParameterFilter<LMGpuPosition, float, float> {
public:
    _LMGpuRadialDistortionFilter(const char* kernelName, LMGpuPosition center, float radius, float scale)
        : LMGpuParameterFilter(kernelName, center, radius, scale)
    {
    }

    LMGpuPosition center() const { return parameter<0>(); }
    void setCenter(LMGpuPosition center) { setParameter<0>(center); }
    float radius() const { return parameter<1>(); }
    void setRadius(float radius) { setParameter<1>(radius); }
    float scale() const { return parameter<2>(); }
    void setScale(float scale) { setParameter<2>(scale); }
};
