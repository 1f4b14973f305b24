/*
 * Feeds levelsKernel five colours, each carrying one level setting per channel.
 */
#include "gpu/filters/LMGpuLevelsFilter.h"

LMGpuLevelsFilter::LMGpuLevelsFilter(
    LMGpuColor minimum, LMGpuColor middle, LMGpuColor maximum, LMGpuColor minOutput, LMGpuColor maxOutput)
    : LMGpuBaseFilter("levelsKernel", false, false)
    , m_minimum(minimum)
    , m_middle(middle)
    , m_maximum(maximum)
    , m_minOutput(minOutput)
    , m_maxOutput(maxOutput)
{
}

void LMGpuLevelsFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // The three input levels precede the two output levels; all share one type, so only the order
    // tells them apart.
    setParameters(encoder, m_minimum, m_middle, m_maximum, m_minOutput, m_maxOutput);
}
