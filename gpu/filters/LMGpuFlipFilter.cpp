#include "gpu/filters/LMGpuFlipFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuFlipFilter::LMGpuFlipFilter(bool horizontal, bool vertical)
    : LMGpuBaseFilter("flipKernel", false, false)
    , m_horizontal(horizontal)
    , m_vertical(vertical)
{
}

void LMGpuFlipFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_horizontal, sizeof(m_horizontal), 0);
    encoder.setBytes(&m_vertical, sizeof(m_vertical), 1);
}
