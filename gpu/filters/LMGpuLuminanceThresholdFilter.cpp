/*
 * Runs "luminanceThresholdKernel" with a single float, the threshold, written to the encoder on
 * each call of updateParameters.
 */
#include "gpu/filters/LMGpuLuminanceThresholdFilter.h"

LMGpuLuminanceThresholdFilter::LMGpuLuminanceThresholdFilter(float threshold)
    : LMGpuBaseFilter("luminanceThresholdKernel", false, false)
    , m_threshold(threshold)
{
}

void LMGpuLuminanceThresholdFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_threshold);
}
