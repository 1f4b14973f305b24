#include "gpu/filters/_LMGpuUnsharpMaskFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuUnsharpMaskFilter::_LMGpuUnsharpMaskFilter(float intensity)
    : LMGpuBaseFilter("unsharpMaskKernel", false, false)
    , m_intensity(intensity)
{
}

void _LMGpuUnsharpMaskFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_intensity, sizeof(m_intensity), 0);
}
