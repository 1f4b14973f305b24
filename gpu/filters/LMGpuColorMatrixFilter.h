#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/Simd.h"

// Multiplies every colour by a 4 x 4 matrix and mixes the result with the original by intensity (kernel
// "colorMatrixKernel"). The matrix travels as four columns of four floats after the intensity.
class LMGpuColorMatrixFilter : public LMGpuBaseFilter {
public:
    LMGpuColorMatrixFilter(const gpu::Float4x4& colorMatrix, float intensity);

    const gpu::Float4x4& colorMatrix() const { return m_colorMatrix; }
    void setColorMatrix(const gpu::Float4x4& colorMatrix) { m_colorMatrix = colorMatrix; }
    float intensity() const { return m_intensity; }
    void setIntensity(float intensity) { m_intensity = intensity; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    gpu::Float4x4 m_colorMatrix;
    float m_intensity { 0 };
};
