#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Saturates the less saturated colours more; 0 leaves the picture unchanged. Kernel "vibranceKernel".
class LMGpuVibranceFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuVibranceFilter(float vibrance);

    float vibrance() const { return m_vibrance; }
    void setVibrance(float vibrance) { m_vibrance = vibrance; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_vibrance;
};
