/*
 * Runs "sobelEdgeDetectionKernel" with one float, the edge strength, read from the filter when the
 * parameters are encoded.
 */
#include "gpu/filters/LMGpuSobelEdgeDetectionFilter.h"

LMGpuSobelEdgeDetectionFilter::LMGpuSobelEdgeDetectionFilter(float edgeStrength)
    : LMGpuBaseFilter("sobelEdgeDetectionKernel", false, false)
    , m_edgeStrength(edgeStrength)
{
}

void LMGpuSobelEdgeDetectionFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_edgeStrength);
}
