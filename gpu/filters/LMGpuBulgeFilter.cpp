/*
 * Encodes the centre, radius and scale of the bulge as separate byte arguments for bulgeKernel.
 */
#include "gpu/filters/LMGpuBulgeFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuBulgeFilter::LMGpuBulgeFilter(LMGpuPosition center, float radius, float scale)
    : LMGpuBaseFilter("bulgeKernel", false, false)
    , m_center(center)
    , m_radius(radius)
    , m_scale(scale)
{
}

void LMGpuBulgeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // The index must match the kernel's buffer argument: centre 0, radius 1, scale 2.
    encoder.setBytes(&m_center, sizeof(m_center), 0);
    encoder.setBytes(&m_radius, sizeof(m_radius), 1);
    encoder.setBytes(&m_scale, sizeof(m_scale), 2);
}
