/*
 * Runs the per-channel dilation kernel along one axis; covering both axes takes two passes.
 */
#include "gpu/filters/_LMGpuRGBADilationSinglePassFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuRGBADilationSinglePassFilter::_LMGpuRGBADilationSinglePassFilter(std::int64_t pixelRadius, bool vertical)
    : LMGpuBaseFilter("rgbaDilationKernel", false, false)
    , m_pixelRadius(pixelRadius)
    , m_vertical(vertical)
{
}

void _LMGpuRGBADilationSinglePassFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Index 0 holds the 64-bit radius and index 1 the bool, each at its own size.
    encoder.setBytes(&m_pixelRadius, sizeof(m_pixelRadius), 0);
    encoder.setBytes(&m_vertical, sizeof(m_vertical), 1);
}
