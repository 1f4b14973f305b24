#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuPosition.h"

// Pinches the picture in around center; scale 0 leaves it unchanged. Kernel "pinchKernel".
class LMGpuPinchFilter final : public LMGpuBaseFilter {
public:
    LMGpuPinchFilter(LMGpuPosition center, float radius, float scale);

    LMGpuPosition center() const { return m_center; }
    void setCenter(LMGpuPosition center) { m_center = center; }
    float radius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    float scale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuPosition m_center;
    float m_radius;
    float m_scale;
};
