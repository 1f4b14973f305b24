#include "gpu/filters/LMGpuHighlightShadowTintFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuHighlightShadowTintFilter::LMGpuHighlightShadowTintFilter(
    LMGpuColor shadowTintColor, float shadowTintIntensity, LMGpuColor highlightTintColor, float highlightTintIntensity)
    : LMGpuBaseFilter("highlightShadowTintKernel", false, false)
    , m_shadowTintColor(shadowTintColor)
    , m_shadowTintIntensity(shadowTintIntensity)
    , m_highlightTintColor(highlightTintColor)
    , m_highlightTintIntensity(highlightTintIntensity)
{
}

void LMGpuHighlightShadowTintFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_shadowTintColor, sizeof(m_shadowTintColor), 0);
    encoder.setBytes(&m_shadowTintIntensity, sizeof(m_shadowTintIntensity), 1);
    encoder.setBytes(&m_highlightTintColor, sizeof(m_highlightTintColor), 2);
    encoder.setBytes(&m_highlightTintIntensity, sizeof(m_highlightTintIntensity), 3);
}
