/*
 * Passes the stored dot spacing to halftoneKernel as its sole parameter when the parameters are
 * encoded.
 */
#include "gpu/filters/LMGpuHalftoneFilter.h"

LMGpuHalftoneFilter::LMGpuHalftoneFilter(float fractionalWidth)
    : LMGpuBaseFilter("halftoneKernel", false, false)
    , m_fractionalWidth(fractionalWidth)
{
}

void LMGpuHalftoneFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_fractionalWidth);
}
