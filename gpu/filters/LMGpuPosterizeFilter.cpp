/*
 * Runs "posterizeKernel" with one float, the number of colour levels, read from the filter at
 * encoding time.
 */
#include "gpu/filters/LMGpuPosterizeFilter.h"

LMGpuPosterizeFilter::LMGpuPosterizeFilter(float colorLevels)
    : LMGpuBaseFilter("posterizeKernel", false, false)
    , m_colorLevels(colorLevels)
{
}

void LMGpuPosterizeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_colorLevels);
}
