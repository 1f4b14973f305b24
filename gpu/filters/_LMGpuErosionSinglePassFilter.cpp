/*
 * Runs the erosion kernel along one axis, chosen by a flag bound beside the radius.
 */
#include "gpu/filters/_LMGpuErosionSinglePassFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuErosionSinglePassFilter::_LMGpuErosionSinglePassFilter(std::int64_t pixelRadius, bool vertical)
    : LMGpuBaseFilter("erosionKernel", false, false)
    , m_pixelRadius(pixelRadius)
    , m_vertical(vertical)
{
}

void _LMGpuErosionSinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // All eight bytes of the radius go to index 0, the flag to index 1.
    encoder.setBytes(&m_pixelRadius, sizeof(m_pixelRadius), 0);
    encoder.setBytes(&m_vertical, sizeof(m_vertical), 1);
}
