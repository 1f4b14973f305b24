/*
 * Hands the radius and then the axis flag to the kernel named by the derived class, which decides
 * between minimum and maximum.
 */
#include "gpu/filters/_LMGpuMorphologySinglePassFilter.h"

_LMGpuMorphologySinglePassFilter::_LMGpuMorphologySinglePassFilter(
    const char* kernelName, std::int64_t pixelRadius, bool vertical)
    : LMGpuBaseFilter(kernelName, false, false)
    , m_pixelRadius(pixelRadius)
    , m_vertical(vertical)
{
}

void _LMGpuMorphologySinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_pixelRadius, m_vertical);
}
