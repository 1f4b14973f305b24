#include "gpu/filters/LMGpuExposureFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuExposureFilter::LMGpuExposureFilter(float exposure)
    : LMGpuBaseFilter("exposureKernel", false, false)
    , m_exposure(exposure)
{
}

void LMGpuExposureFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_exposure, sizeof(m_exposure), 0);
}
