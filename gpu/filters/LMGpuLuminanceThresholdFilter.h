#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Turns pixels white above the luminance threshold and black below it. Kernel "luminanceThresholdKernel".
class LMGpuLuminanceThresholdFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuLuminanceThresholdFilter(float threshold);

    float threshold() const { return m_threshold; }
    void setThreshold(float threshold) { m_threshold = threshold; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_threshold;
};
