#include "gpu/filters/_LMGpuMorphologySinglePassFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuMorphologySinglePassFilter::_LMGpuMorphologySinglePassFilter(
    const char* kernelName, std::int64_t pixelRadius, bool vertical)
    : LMGpuBaseFilter(kernelName, false, false)
    , m_pixelRadius(pixelRadius)
    , m_vertical(vertical)
{
}

void _LMGpuMorphologySinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_pixelRadius, sizeof(m_pixelRadius), 0);
    encoder.setBytes(&m_vertical, sizeof(m_vertical), 1);
}
