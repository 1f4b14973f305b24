#include "gpu/filters/LMGpuCrosshatchFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuCrosshatchFilter::LMGpuCrosshatchFilter(float crosshatchSpacing, float lineWidth)
    : LMGpuBaseFilter("crosshatchKernel", false, false)
    , m_crosshatchSpacing(crosshatchSpacing)
    , m_lineWidth(lineWidth)
{
}

void LMGpuCrosshatchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_crosshatchSpacing, sizeof(m_crosshatchSpacing), 0);
    encoder.setBytes(&m_lineWidth, sizeof(m_lineWidth), 1);
}
