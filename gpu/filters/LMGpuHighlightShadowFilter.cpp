/*
 * Feeds highlightShadowKernel its two floats.
 */
#include "gpu/filters/LMGpuHighlightShadowFilter.h"

LMGpuHighlightShadowFilter::LMGpuHighlightShadowFilter(float shadows, float highlights)
    : LMGpuBaseFilter("highlightShadowKernel", false, false)
    , m_shadows(shadows)
    , m_highlights(highlights)
{
}

void LMGpuHighlightShadowFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    // Shadows come before highlights; their neutral values differ (0 and 1), so the order matters
    // even for an unchanged picture.
    setParameters(encoder, m_shadows, m_highlights);
}
