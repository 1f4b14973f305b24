/*
 * Passes the stored exposure to exposureKernel as its sole parameter when parameters are encoded.
 */
#include "gpu/filters/LMGpuExposureFilter.h"

LMGpuExposureFilter::LMGpuExposureFilter(float exposure)
    : LMGpuBaseFilter("exposureKernel", false, false)
    , m_exposure(exposure)
{
}

void LMGpuExposureFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_exposure);
}
