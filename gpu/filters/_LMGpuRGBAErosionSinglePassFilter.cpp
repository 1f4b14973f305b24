/*
 * Runs the per-channel erosion kernel along the axis that the flag selects.
 */
#include "gpu/filters/_LMGpuRGBAErosionSinglePassFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuRGBAErosionSinglePassFilter::_LMGpuRGBAErosionSinglePassFilter(std::int64_t pixelRadius, bool vertical)
    : LMGpuBaseFilter("rgbaErosionKernel", false, false)
    , m_pixelRadius(pixelRadius)
    , m_vertical(vertical)
{
}

void _LMGpuRGBAErosionSinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // The raw bytes carry no type, so width and index must agree with what the kernel reads.
    encoder.setBytes(&m_pixelRadius, sizeof(m_pixelRadius), 0);
    encoder.setBytes(&m_vertical, sizeof(m_vertical), 1);
}
