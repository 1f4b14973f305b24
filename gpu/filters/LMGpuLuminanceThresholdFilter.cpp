#include "gpu/filters/LMGpuLuminanceThresholdFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuLuminanceThresholdFilter::LMGpuLuminanceThresholdFilter(float threshold)
    : LMGpuBaseFilter("luminanceThresholdKernel", false, false)
    , m_threshold(threshold)
{
}

void LMGpuLuminanceThresholdFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_threshold, sizeof(m_threshold), 0);
}
