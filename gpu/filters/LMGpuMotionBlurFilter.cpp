#include "gpu/filters/LMGpuMotionBlurFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuMotionBlurFilter::LMGpuMotionBlurFilter(float blurSize, float blurAngle)
    : LMGpuBaseFilter("motionBlurKernel", false, false)
    , m_blurSize(blurSize)
    , m_blurAngle(blurAngle)
{
}

void LMGpuMotionBlurFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_blurSize, sizeof(m_blurSize), 0);
    encoder.setBytes(&m_blurAngle, sizeof(m_blurAngle), 1);
}
