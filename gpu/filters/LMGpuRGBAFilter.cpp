/*
 * Gives "rgbaKernel" its four factors in the order red, green, blue, alpha, read from the filter
 * at encoding time.
 */
#include "gpu/filters/LMGpuRGBAFilter.h"

LMGpuRGBAFilter::LMGpuRGBAFilter(float red, float green, float blue, float alpha)
    : LMGpuBaseFilter("rgbaKernel", false, false)
    , m_red(red)
    , m_green(green)
    , m_blue(blue)
    , m_alpha(alpha)
{
}

void LMGpuRGBAFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_red, m_green, m_blue, m_alpha);
}
