/*
 * Runs "sketchKernel" with one float, the edge strength, read from the filter at encoding time.
 */
#include "gpu/filters/LMGpuSketchFilter.h"

LMGpuSketchFilter::LMGpuSketchFilter(float edgeStrength)
    : LMGpuBaseFilter("sketchKernel", false, false)
    , m_edgeStrength(edgeStrength)
{
}

void LMGpuSketchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_edgeStrength);
}
