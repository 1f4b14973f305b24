#include "gpu/filters/LMGpuSharpenFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuSharpenFilter::LMGpuSharpenFilter(float sharpeness)
    : LMGpuBaseFilter("sharpenKernel", false, false)
    , m_sharpeness(sharpeness)
{
}

void LMGpuSharpenFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_sharpeness, sizeof(m_sharpeness), 0);
}
