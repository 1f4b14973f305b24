/*
 * Hands "motionBlurKernel" the blur size and then the blur angle, in that order, when the
 * parameters are encoded.
 */
#include "gpu/filters/LMGpuMotionBlurFilter.h"

LMGpuMotionBlurFilter::LMGpuMotionBlurFilter(float blurSize, float blurAngle)
    : LMGpuBaseFilter("motionBlurKernel", false, false)
    , m_blurSize(blurSize)
    , m_blurAngle(blurAngle)
{
}

void LMGpuMotionBlurFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_blurSize, m_blurAngle);
}
