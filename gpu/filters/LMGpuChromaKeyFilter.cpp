/*
 * Encodes the key colour and its two matching controls as separate byte arguments for
 * chromaKeyKernel.
 */
#include "gpu/filters/LMGpuChromaKeyFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuChromaKeyFilter::LMGpuChromaKeyFilter(float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace)
    : LMGpuBaseFilter("chromaKeyKernel", false, false)
    , m_thresholdSensitivity(thresholdSensitivity)
    , m_smoothing(smoothing)
    , m_colorToReplace(colorToReplace)
{
}

void LMGpuChromaKeyFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Indices 0 and 1 are both floats, so swapping them would still compile but exchange
    // sensitivity and smoothing.
    encoder.setBytes(&m_thresholdSensitivity, sizeof(m_thresholdSensitivity), 0);
    encoder.setBytes(&m_smoothing, sizeof(m_smoothing), 1);
    encoder.setBytes(&m_colorToReplace, sizeof(m_colorToReplace), 2);
}
