/*
 * Hands the smoothing degree to the combining kernel as its only parameter; the pictures
 * themselves arrive as textures.
 */
#include "gpu/filters/_LMGpuBeautyCombinationFilter.h"

_LMGpuBeautyCombinationFilter::_LMGpuBeautyCombinationFilter(float smoothDegree)
    : LMGpuBaseFilter("beautyCombinationKernel", false, false)
    , m_smoothDegree(smoothDegree)
{
}

void _LMGpuBeautyCombinationFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_smoothDegree);
}
