/*
 * Feeds highlightShadowTintKernel two pairs of colour and strength, one for shadows and one for
 * highlights.
 */
#include "gpu/filters/LMGpuHighlightShadowTintFilter.h"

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
    // Each colour is followed by its own intensity, and the shadow pair comes first; this is the
    // same order as the constructor's arguments.
    setParameters(encoder, m_shadowTintColor, m_shadowTintIntensity, m_highlightTintColor, m_highlightTintIntensity);
}
