/*
 * Gives the key and the key blend one shared parameter layout.
 */
#include "gpu/filters/_LMGpuChromaKeyBaseFilter.h"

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
    // The blend kernel reads the threshold at index 0, smoothing at 1 and the colour at 2.
    setParameters(encoder, m_thresholdSensitivity, m_smoothing, m_colorToReplace);
}
