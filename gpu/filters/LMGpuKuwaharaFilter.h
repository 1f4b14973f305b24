#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilter.h"

// Kuwahara oil-paint smoothing over radius pixels; 0 leaves the picture unchanged. Kernel "kuwaharaKernel".
class LMGpuKuwaharaFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuKuwaharaFilter(std::int64_t radius);

    std::int64_t radius() const { return m_radius; }
    void setRadius(std::int64_t radius) { m_radius = radius; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    std::int64_t m_radius;
};
