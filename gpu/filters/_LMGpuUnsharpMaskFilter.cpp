/*
 * Hands the intensity to the mask kernel as its only parameter; the blur's sigma plays no part
 * here.
 */
#include "gpu/filters/_LMGpuUnsharpMaskFilter.h"

_LMGpuUnsharpMaskFilter::_LMGpuUnsharpMaskFilter(float intensity)
    : LMGpuBaseFilter("unsharpMaskKernel", false, false)
    , m_intensity(intensity)
{
}

void _LMGpuUnsharpMaskFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_intensity);
}
