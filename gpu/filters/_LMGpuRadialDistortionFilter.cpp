/*
 * Hands centre, radius and scale to the kernel named by the derived class, so bulge and pinch
 * share one parameter order.
 */
#include "gpu/filters/_LMGpuRadialDistortionFilter.h"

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
    setParameters(encoder, m_center, m_radius, m_scale);
}
