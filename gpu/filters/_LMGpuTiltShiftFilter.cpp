/*
 * Hands the focus settings to the tilt shift kernel.
 */
#include "gpu/filters/_LMGpuTiltShiftFilter.h"

_LMGpuTiltShiftFilter::_LMGpuTiltShiftFilter(float topFocusLevel, float bottomFocusLevel, float focusFallOffRate)
    : LMGpuBaseFilter("tiltShiftKernel", false, false)
    , m_topFocusLevel(topFocusLevel)
    , m_bottomFocusLevel(bottomFocusLevel)
    , m_focusFallOffRate(focusFallOffRate)
{
}

void _LMGpuTiltShiftFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Top level comes before bottom level; both are floats, so a swap would still compile.
    setParameters(encoder, m_topFocusLevel, m_bottomFocusLevel, m_focusFallOffRate);
}
