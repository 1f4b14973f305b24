#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/Simd.h"

// Multiplies every colour by a 4 x 4 matrix and mixes the result with the original by intensity (kernel
// "colorMatrixKernel"). The matrix travels as four columns of four floats after the intensity.
class LMGpuColorMatrixFilter : public LMGpuParameterFilter<float, gpu::Float4x4> {
public:
    LMGpuColorMatrixFilter(const gpu::Float4x4& colorMatrix, float intensity)
        : LMGpuParameterFilter("colorMatrixKernel", intensity, colorMatrix)
    {
    }

    const gpu::Float4x4& colorMatrix() const { return parameter<1>(); }
    void setColorMatrix(const gpu::Float4x4& colorMatrix) { setParameter<1>(colorMatrix); }
    float intensity() const { return parameter<0>(); }
    void setIntensity(float intensity) { setParameter<0>(intensity); }
};
