/*
 * Feeds colorMatrixKernel its mixing strength and matrix.
 */
#include "gpu/filters/LMGpuColorMatrixFilter.h"

LMGpuColorMatrixFilter::LMGpuColorMatrixFilter(const gpu::Float4x4& colorMatrix, float intensity)
    : LMGpuBaseFilter("colorMatrixKernel", false, false)
    , m_colorMatrix(colorMatrix)
    , m_intensity(intensity)
{
}

void LMGpuColorMatrixFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Intensity goes first, the reverse of the constructor's order, because the matrix follows it.
    setParameters(encoder, m_intensity, m_colorMatrix);
}
