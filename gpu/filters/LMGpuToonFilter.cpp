#include "gpu/filters/LMGpuToonFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuToonFilter::LMGpuToonFilter(float threshold, float quantizationLevels)
    : LMGpuBaseFilter("toonKernel", false, false)
    , m_threshold(threshold)
    , m_quantizationLevels(quantizationLevels)
{
}

void LMGpuToonFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_threshold, sizeof(m_threshold), 0);
    encoder.setBytes(&m_quantizationLevels, sizeof(m_quantizationLevels), 1);
}
