#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuPosition.h"

// Moves the picture radially around center within radius by scale; scale 0 leaves it unchanged. The bulge and
// the pinch differ only in their kernel.
class _LMGpuRadialDistortionFilter : public LMGpuBaseFilter {
public:
    _LMGpuRadialDistortionFilter(const char* kernelName, LMGpuPosition center, float radius, float scale);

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
