#include "gpu/filters/LMGpuSketchFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuSketchFilter::LMGpuSketchFilter(float edgeStrength)
    : LMGpuBaseFilter("sketchKernel", false, false)
    , m_edgeStrength(edgeStrength)
{
}

void LMGpuSketchFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_edgeStrength, sizeof(m_edgeStrength), 0);
}
