/*
 * Holds the three swirl parameters in the parameter base class, with typed accessors that reach
 * them by index.
 */
#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuPosition.h"

// Swirls the picture around center by angle radians; 0 leaves it unchanged. Kernel "swirlKernel".
class LMGpuSwirlFilter final : public LMGpuParameterFilter<LMGpuPosition, float, float> {
public:
    LMGpuSwirlFilter(LMGpuPosition center, float radius, float angle)
        : LMGpuParameterFilter("swirlKernel", center, radius, angle)
    {
    }

    LMGpuPosition center() const { return parameter<0>(); }
    void setCenter(LMGpuPosition center) { setParameter<0>(center); }
    // Radius is parameter 1 and angle parameter 2; both are floats, so the compiler would not
    // notice if the two indices were exchanged.
    float radius() const { return parameter<1>(); }
    void setRadius(float radius) { setParameter<1>(radius); }
    float angle() const { return parameter<2>(); }
    void setAngle(float angle) { setParameter<2>(angle); }
};
