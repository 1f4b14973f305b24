#include "gpu/filters/_LMGpuTiltShiftFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuTiltShiftFilter::_LMGpuTiltShiftFilter(float topFocusLevel, float bottomFocusLevel, float focusFallOffRate)
    : LMGpuBaseFilter("tiltShiftKernel", false, false)
    , m_topFocusLevel(topFocusLevel)
    , m_bottomFocusLevel(bottomFocusLevel)
    , m_focusFallOffRate(focusFallOffRate)
{
}

void _LMGpuTiltShiftFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_topFocusLevel, sizeof(m_topFocusLevel), 0);
    encoder.setBytes(&m_bottomFocusLevel, sizeof(m_bottomFocusLevel), 1);
    encoder.setBytes(&m_focusFallOffRate, sizeof(m_focusFallOffRate), 2);
}
