/*
 * Hands the blur size and then the centre to the zoom blur kernel, as they stand at that call.
 */
#include "gpu/filters/LMGpuZoomBlurFilter.h"

LMGpuZoomBlurFilter::LMGpuZoomBlurFilter(float blurSize, LMGpuPosition blurCenter)
    : LMGpuBaseFilter("zoomBlurKernel", false, false)
    , m_blurSize(blurSize)
    , m_blurCenter(blurCenter)
{
}

void LMGpuZoomBlurFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_blurSize, m_blurCenter);
}
