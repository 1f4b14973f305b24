/*
 * Passes the two mirror flags to flipKernel, horizontal before vertical, when the parameters are
 * encoded.
 */
#include "gpu/filters/LMGpuFlipFilter.h"

LMGpuFlipFilter::LMGpuFlipFilter(bool horizontal, bool vertical)
    : LMGpuBaseFilter("flipKernel", false, false)
    , m_horizontal(horizontal)
    , m_vertical(vertical)
{
}

void LMGpuFlipFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_horizontal, m_vertical);
}
