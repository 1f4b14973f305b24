/*
 * Gives "swirlKernel" the centre, the radius and the angle, in that order, read from the filter at
 * encoding time.
 */
#include "gpu/filters/LMGpuSwirlFilter.h"

LMGpuSwirlFilter::LMGpuSwirlFilter(LMGpuPosition center, float radius, float angle)
    : LMGpuBaseFilter("swirlKernel", false, false)
    , m_center(center)
    , m_radius(radius)
    , m_angle(angle)
{
}

void LMGpuSwirlFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_center, m_radius, m_angle);
}
