#include "gpu/filters/LMGpuZoomBlurFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuZoomBlurFilter::LMGpuZoomBlurFilter(float blurSize, LMGpuPosition blurCenter)
    : LMGpuBaseFilter("zoomBlurKernel", false, false)
    , m_blurSize(blurSize)
    , m_blurCenter(blurCenter)
{
}

void LMGpuZoomBlurFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_blurSize, sizeof(m_blurSize), 0);
    encoder.setBytes(&m_blurCenter, sizeof(m_blurCenter), 1);
}
