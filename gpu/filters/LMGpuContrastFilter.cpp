/*
 * Passes the stored contrast to contrastKernel as its sole parameter when parameters are encoded.
 */
#include "gpu/filters/LMGpuContrastFilter.h"

LMGpuContrastFilter::LMGpuContrastFilter(float contrast)
    : LMGpuBaseFilter("contrastKernel", false, false)
    , m_contrast(contrast)
{
}

void LMGpuContrastFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_contrast);
}
