#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Cartoon look: dark outlines where edges exceed threshold and colours quantised to quantizationLevels. Kernel
// "toonKernel".
class LMGpuToonFilter final : public LMGpuBaseFilter {
public:
    LMGpuToonFilter(float threshold, float quantizationLevels);

    float threshold() const { return m_threshold; }
    void setThreshold(float threshold) { m_threshold = threshold; }
    float quantizationLevels() const { return m_quantizationLevels; }
    void setQuantizationLevels(float quantizationLevels) { m_quantizationLevels = quantizationLevels; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_threshold;
    float m_quantizationLevels;
};
