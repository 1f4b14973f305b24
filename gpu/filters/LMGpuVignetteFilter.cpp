/*
 * Hands the vignette's four settings to its kernel.
 */
#include "gpu/filters/LMGpuVignetteFilter.h"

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
    // The order is the kernel's parameter order: centre, colour, start, end.
    setParameters(encoder, m_center, m_color, m_start, m_end);
}
