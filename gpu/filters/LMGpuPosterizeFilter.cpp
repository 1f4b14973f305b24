#include "gpu/filters/LMGpuPosterizeFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuPosterizeFilter::LMGpuPosterizeFilter(float colorLevels)
    : LMGpuBaseFilter("posterizeKernel", false, false)
    , m_colorLevels(colorLevels)
{
}

void LMGpuPosterizeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_colorLevels, sizeof(m_colorLevels), 0);
}
