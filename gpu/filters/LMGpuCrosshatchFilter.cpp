/*
 * Feeds crosshatchKernel its two floats.
 */
#include "gpu/filters/LMGpuCrosshatchFilter.h"

LMGpuCrosshatchFilter::LMGpuCrosshatchFilter(float crosshatchSpacing, float lineWidth)
    : LMGpuBaseFilter("crosshatchKernel", false, false)
    , m_crosshatchSpacing(crosshatchSpacing)
    , m_lineWidth(lineWidth)
{
}

void LMGpuCrosshatchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Spacing comes before line width; both are floats, so a swap would compile unnoticed.
    setParameters(encoder, m_crosshatchSpacing, m_lineWidth);
}
