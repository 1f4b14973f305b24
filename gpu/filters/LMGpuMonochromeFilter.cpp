#include "gpu/filters/LMGpuMonochromeFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuMonochromeFilter::LMGpuMonochromeFilter(LMGpuColor color, float intensity)
    : LMGpuBaseFilter("monochromeKernel", false, false)
    , m_color(color)
    , m_intensity(intensity)
{
}

void LMGpuMonochromeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_color, sizeof(m_color), 0);
    encoder.setBytes(&m_intensity, sizeof(m_intensity), 1);
}
