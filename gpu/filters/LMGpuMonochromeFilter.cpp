/*
 * Feeds "monochromeKernel" its two parameters, the colour first and then the intensity, from the
 * filter's own members.
 */
#include "gpu/filters/LMGpuMonochromeFilter.h"

LMGpuMonochromeFilter::LMGpuMonochromeFilter(LMGpuColor color, float intensity)
    : LMGpuBaseFilter("monochromeKernel", false, false)
    , m_color(color)
    , m_intensity(intensity)
{
}

void LMGpuMonochromeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_color, m_intensity);
}
