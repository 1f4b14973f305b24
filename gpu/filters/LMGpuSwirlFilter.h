#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuPosition.h"

// Swirls the picture around center by angle radians; 0 leaves it unchanged. Kernel "swirlKernel".
class LMGpuSwirlFilter final : public LMGpuBaseFilter {
public:
    LMGpuSwirlFilter(LMGpuPosition center, float radius, float angle);

    LMGpuPosition center() const { return m_center; }
    void setCenter(LMGpuPosition center) { m_center = center; }
    float radius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    float angle() const { return m_angle; }
    void setAngle(float angle) { m_angle = angle; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuPosition m_center;
    float m_radius;
    float m_angle;
};
