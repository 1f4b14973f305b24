#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Removes (or, negative, adds) a white haze of strength distance at the top changing by slope per picture height; 0 and
// 0 leave the picture unchanged. Kernel "hazeKernel".
class LMGpuHazeFilter final : public LMGpuBaseFilter {
public:
    LMGpuHazeFilter(float distance, float slope);

    float distance() const { return m_distance; }
    void setDistance(float distance) { m_distance = distance; }
    float slope() const { return m_slope; }
    void setSlope(float slope) { m_slope = slope; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_distance;
    float m_slope;
};
