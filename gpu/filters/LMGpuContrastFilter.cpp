#include "gpu/filters/LMGpuContrastFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuContrastFilter::LMGpuContrastFilter(float contrast)
    : LMGpuBaseFilter("contrastKernel", false, false)
    , m_contrast(contrast)
{
}

void LMGpuContrastFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_contrast, sizeof(m_contrast), 0);
}
