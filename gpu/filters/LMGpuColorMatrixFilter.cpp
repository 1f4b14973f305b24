#include "gpu/filters/LMGpuColorMatrixFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuColorMatrixFilter::LMGpuColorMatrixFilter(const gpu::Float4x4& colorMatrix, float intensity)
    : LMGpuBaseFilter("colorMatrixKernel", false, false)
    , m_colorMatrix(colorMatrix)
    , m_intensity(intensity)
{
}

void LMGpuColorMatrixFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_intensity, sizeof(m_intensity), 0);
    encoder.setBytes(&m_colorMatrix, sizeof(m_colorMatrix), 1);
}
