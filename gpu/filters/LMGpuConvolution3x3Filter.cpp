/*
 * Passes the stored 3 x 3 matrix to convolution3x3Kernel as its sole parameter when parameters are
 * encoded.
 */
#include "gpu/filters/LMGpuConvolution3x3Filter.h"

LMGpuConvolution3x3Filter::LMGpuConvolution3x3Filter(const gpu::Float3x3& convolution)
    : LMGpuBaseFilter("convolution3x3Kernel", false, false)
    , m_convolution(convolution)
{
}

void LMGpuConvolution3x3Filter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_convolution);
}
