#include "gpu/filters/LMGpuVignetteFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuVignetteFilter::LMGpuVignetteFilter(LMGpuPosition center, gpu::Float3 color, float start, float end)
    : LMGpuBaseFilter("vignetteKernel", false, false)
    , m_center(center)
    , m_color(color)
    , m_start(start)
    , m_end(end)
{
}

void LMGpuVignetteFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_center, sizeof(m_center), 0);
    encoder.setBytes(&m_color, sizeof(m_color), 1);
    encoder.setBytes(&m_start, sizeof(m_start), 2);
    encoder.setBytes(&m_end, sizeof(m_end), 3);
}
