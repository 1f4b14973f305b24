#include "gpu/filters/_LMGpuChromaKeyBaseFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuChromaKeyBaseFilter::_LMGpuChromaKeyBaseFilter(
    const char* kernelName, float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace)
    : LMGpuBaseFilter(kernelName, false, false)
    , m_thresholdSensitivity(thresholdSensitivity)
    , m_smoothing(smoothing)
    , m_colorToReplace(colorToReplace)
{
}

void _LMGpuChromaKeyBaseFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_thresholdSensitivity, sizeof(m_thresholdSensitivity), 0);
    encoder.setBytes(&m_smoothing, sizeof(m_smoothing), 1);
    encoder.setBytes(&m_colorToReplace, sizeof(m_colorToReplace), 2);
}
