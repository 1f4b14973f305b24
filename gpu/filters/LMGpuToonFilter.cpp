/*
 * Gives "toonKernel" its two floats, the threshold first and the quantization levels second, read
 * from the filter at encoding time.
 */
#include "gpu/filters/LMGpuToonFilter.h"

LMGpuToonFilter::LMGpuToonFilter(float threshold, float quantizationLevels)
    : LMGpuBaseFilter("toonKernel", false, false)
    , m_threshold(threshold)
    , m_quantizationLevels(quantizationLevels)
{
}

void LMGpuToonFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_threshold, m_quantizationLevels);
}
