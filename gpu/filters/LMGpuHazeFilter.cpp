#include "gpu/filters/LMGpuHazeFilter.h"

#include "platform/metal/ComputeCommandEncoder.h"

LMGpuHazeFilter::LMGpuHazeFilter(float distance, float slope)
    : LMGpuBaseFilter("hazeKernel", false, false)
    , m_distance(distance)
    , m_slope(slope)
{
}

void LMGpuHazeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    encoder.setBytes(&m_distance, sizeof(m_distance), 0);
    encoder.setBytes(&m_slope, sizeof(m_slope), 1);
}
