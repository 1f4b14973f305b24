/*
 * Runs the dilation kernel along one axis, with the radius and axis flag bound as raw bytes.
 */
#include "gpu/filters/_LMGpuDilationSinglePassFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuDilationSinglePassFilter::_LMGpuDilationSinglePassFilter(std::int64_t pixelRadius, bool vertical)
    : LMGpuBaseFilter("dilationKernel", false, false)
    , m_pixelRadius(pixelRadius)
    , m_vertical(vertical)
{
}

void _LMGpuDilationSinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Bound as a 64-bit integer, so the kernel must read that width.
    encoder.setBytes(&m_pixelRadius, sizeof(m_pixelRadius), 0);
    encoder.setBytes(&m_vertical, sizeof(m_vertical), 1);
}
