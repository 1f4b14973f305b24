/*
 * Supplies "pinchKernel" with the centre, radius and scale as three separate values.
 */
#include "gpu/filters/LMGpuPinchFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuPinchFilter::LMGpuPinchFilter(LMGpuPosition center, float radius, float scale)
    : LMGpuBaseFilter("pinchKernel", false, false)
    , m_center(center)
    , m_radius(radius)
    , m_scale(scale)
{
}

void LMGpuPinchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // The indices 0, 1 and 2 must match the order in which the kernel declares them.
    encoder.setBytes(&m_center, sizeof(m_center), 0);
    encoder.setBytes(&m_radius, sizeof(m_radius), 1);
    encoder.setBytes(&m_scale, sizeof(m_scale), 2);
}
