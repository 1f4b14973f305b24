#include "gpu/filters/_LMGpuBeautyCombinationFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

_LMGpuBeautyCombinationFilter::_LMGpuBeautyCombinationFilter(float smoothDegree)
    : LMGpuBaseFilter("beautyCombinationKernel", false, false)
    , m_smoothDegree(smoothDegree)
{
}

void _LMGpuBeautyCombinationFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_smoothDegree, sizeof(m_smoothDegree), 0);
}
