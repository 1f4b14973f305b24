#include "gpu/filters/_LMGpuRadialDistortionFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuRadialDistortionFilter::_LMGpuRadialDistortionFilter(
    const char* kernelName, LMGpuPosition center, float radius, float scale)
    : LMGpuBaseFilter(kernelName, false, false)
    , m_center(center)
    , m_radius(radius)
    , m_scale(scale)
{
}

void _LMGpuRadialDistortionFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_center, sizeof(m_center), 0);
    encoder.setBytes(&m_radius, sizeof(m_radius), 1);
    encoder.setBytes(&m_scale, sizeof(m_scale), 2);
}
