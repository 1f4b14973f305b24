/*
 * Gives "polkaDotKernel" its two floats, the fractional width first and the dot scaling second, at
 * encoding time.
 */
#include "gpu/filters/LMGpuPolkaDotFilter.h"

LMGpuPolkaDotFilter::LMGpuPolkaDotFilter(float fractionalWidth, float dotScaling)
    : LMGpuBaseFilter("polkaDotKernel", false, false)
    , m_fractionalWidth(fractionalWidth)
    , m_dotScaling(dotScaling)
{
}

void LMGpuPolkaDotFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_fractionalWidth, m_dotScaling);
}
