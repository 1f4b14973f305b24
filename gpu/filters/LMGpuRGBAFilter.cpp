#include "gpu/filters/LMGpuRGBAFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuRGBAFilter::LMGpuRGBAFilter(float red, float green, float blue, float alpha)
    : LMGpuBaseFilter("rgbaKernel", false, false)
    , m_red(red)
    , m_green(green)
    , m_blue(blue)
    , m_alpha(alpha)
{
}

void LMGpuRGBAFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_red, sizeof(m_red), 0);
    encoder.setBytes(&m_green, sizeof(m_green), 1);
    encoder.setBytes(&m_blue, sizeof(m_blue), 2);
    encoder.setBytes(&m_alpha, sizeof(m_alpha), 3);
}
