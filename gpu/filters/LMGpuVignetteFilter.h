#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuPosition.h"
#include "gpu/Simd.h"

// Darkens towards the edges with color, from start to end distance from center (fractions of the picture). Kernel
// "vignetteKernel".
class LMGpuVignetteFilter final : public LMGpuBaseFilter {
public:
    LMGpuVignetteFilter(LMGpuPosition center, gpu::Float3 color, float start, float end);

    LMGpuPosition center() const { return m_center; }
    void setCenter(LMGpuPosition center) { m_center = center; }
    const gpu::Float3& color() const { return m_color; }
    void setColor(const gpu::Float3& color) { m_color = color; }
    float start() const { return m_start; }
    void setStart(float start) { m_start = start; }
    float end() const { return m_end; }
    void setEnd(float end) { m_end = end; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuPosition m_center;
    gpu::Float3 m_color;
    float m_start;
    float m_end;
};
