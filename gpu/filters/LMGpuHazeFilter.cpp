/*
 * Passes the haze strength and its slope to hazeKernel, in that order, when parameters are
 * encoded.
 */
#include "gpu/filters/LMGpuHazeFilter.h"

LMGpuHazeFilter::LMGpuHazeFilter(float distance, float slope)
    : LMGpuBaseFilter("hazeKernel", false, false)
    , m_distance(distance)
    , m_slope(slope)
{
}

void LMGpuHazeFilter::updateParameters(metal::ComputeCommandEncoder& encoder)
{
    setParameters(encoder, m_distance, m_slope);
}
