#include "gpu/filters/LMGpuHighlightShadowFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuHighlightShadowFilter::LMGpuHighlightShadowFilter(float shadows, float highlights)
    : LMGpuBaseFilter("highlightShadowKernel", false, false)
    , m_shadows(shadows)
    , m_highlights(highlights)
{
}

void LMGpuHighlightShadowFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_shadows, sizeof(m_shadows), 0);
    encoder.setBytes(&m_highlights, sizeof(m_highlights), 1);
}
