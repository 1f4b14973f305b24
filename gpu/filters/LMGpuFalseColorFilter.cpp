/*
 * Feeds falseColorKernel the two ends of its colour ramp.
 */
#include "gpu/filters/LMGpuFalseColorFilter.h"

LMGpuFalseColorFilter::LMGpuFalseColorFilter(LMGpuColor firstColor, LMGpuColor secondColor)
    : LMGpuBaseFilter("falseColorKernel", false, false)
    , m_firstColor(firstColor)
    , m_secondColor(secondColor)
{
}

void LMGpuFalseColorFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // The dark end goes first; swapping the arguments would reverse the ramp.
    setParameters(encoder, m_firstColor, m_secondColor);
}
