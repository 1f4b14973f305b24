/*
 * Runs "pixellateKernel" with one float, the fractional width, taken from the filter when the
 * parameters are encoded.
 */
#include "gpu/filters/LMGpuPixellateFilter.h"

LMGpuPixellateFilter::LMGpuPixellateFilter(float fractionalWidth)
    : LMGpuBaseFilter("pixellateKernel", false, false)
    , m_fractionalWidth(fractionalWidth)
{
}

void LMGpuPixellateFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_fractionalWidth);
}
