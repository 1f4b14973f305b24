#include "gpu/filters/LMGpuSobelEdgeDetectionFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuSobelEdgeDetectionFilter::LMGpuSobelEdgeDetectionFilter(float edgeStrength)
    : LMGpuBaseFilter("sobelEdgeDetectionKernel", false, false)
    , m_edgeStrength(edgeStrength)
{
}

void LMGpuSobelEdgeDetectionFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_edgeStrength, sizeof(m_edgeStrength), 0);
}
