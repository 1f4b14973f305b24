#include "gpu/filters/LMGpuSwirlFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuSwirlFilter::LMGpuSwirlFilter(LMGpuPosition center, float radius, float angle)
    : LMGpuBaseFilter("swirlKernel", false, false)
    , m_center(center)
    , m_radius(radius)
    , m_angle(angle)
{
}

void LMGpuSwirlFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_center, sizeof(m_center), 0);
    encoder.setBytes(&m_radius, sizeof(m_radius), 1);
    encoder.setBytes(&m_angle, sizeof(m_angle), 2);
}
