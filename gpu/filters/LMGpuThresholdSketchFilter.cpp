#include "gpu/filters/LMGpuThresholdSketchFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuThresholdSketchFilter::LMGpuThresholdSketchFilter(float edgeStrength, float threshold)
    : LMGpuBaseFilter("thresholdSketchKernel", false, false)
    , m_edgeStrength(edgeStrength)
    , m_threshold(threshold)
{
}

void LMGpuThresholdSketchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_edgeStrength, sizeof(m_edgeStrength), 0);
    encoder.setBytes(&m_threshold, sizeof(m_threshold), 1);
}
