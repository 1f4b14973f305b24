/*
 * Gives "thresholdSketchKernel" its two floats, the edge strength first and the threshold second,
 * read from the filter at encoding time.
 */
#include "gpu/filters/LMGpuThresholdSketchFilter.h"

LMGpuThresholdSketchFilter::LMGpuThresholdSketchFilter(float edgeStrength, float threshold)
    : LMGpuBaseFilter("thresholdSketchKernel", false, false)
    , m_edgeStrength(edgeStrength)
    , m_threshold(threshold)
{
}

void LMGpuThresholdSketchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_edgeStrength, m_threshold);
}
