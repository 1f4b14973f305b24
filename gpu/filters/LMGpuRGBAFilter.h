/*
 * Keeps the four channel factors in the parameter base class, where the accessors reach them by
 * index.
 */
#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Multiplies each channel by its own factor; all 1 leave the picture unchanged. Kernel "rgbaKernel".
class LMGpuRGBAFilter final : public LMGpuParameterFilter<float, float, float, float> {
public:
    LMGpuRGBAFilter(float red, float green, float blue, float alpha)
        : LMGpuParameterFilter("rgbaKernel", red, green, blue, alpha)
    {
    }

    // Indices 0 to 3 follow the constructor's order; as the four are floats alike, a swapped index
    // would still compile and change the wrong channel.
    float red() const { return parameter<0>(); }
    void setRed(float red) { setParameter<0>(red); }
    float green() const { return parameter<1>(); }
    void setGreen(float green) { setParameter<1>(green); }
    float blue() const { return parameter<2>(); }
    void setBlue(float blue) { setParameter<2>(blue); }
    float alpha() const { return parameter<3>(); }
    void setAlpha(float alpha) { setParameter<3>(alpha); }
};
