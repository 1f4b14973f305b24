/*
 * Runs "sharpenKernel" with one float, the sharpness, read from the filter at encoding time.
 */
#include "gpu/filters/LMGpuSharpenFilter.h"

LMGpuSharpenFilter::LMGpuSharpenFilter(float sharpeness)
    : LMGpuBaseFilter("sharpenKernel", false, false)
    , m_sharpeness(sharpeness)
{
}

void LMGpuSharpenFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_sharpeness);
}
