/*
 * Gives "polarPixellateKernel" the pixel size first and the centre second, both read from the
 * filter at encoding time.
 */
#include "gpu/filters/LMGpuPolarPixellateFilter.h"

LMGpuPolarPixellateFilter::LMGpuPolarPixellateFilter(LMGpuSize pixelSize, LMGpuPosition center)
    : LMGpuBaseFilter("polarPixellateKernel", false, false)
    , m_pixelSize(pixelSize)
    , m_center(center)
{
}

void LMGpuPolarPixellateFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_pixelSize, m_center);
}
