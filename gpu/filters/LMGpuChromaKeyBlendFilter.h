#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuColor.h"

// Shows texture 2 where texture 1 is close to colorToReplace. Kernel "chromaKeyBlendKernel".
class LMGpuChromaKeyBlendFilter final : public LMGpuBaseFilter {
public:
    LMGpuChromaKeyBlendFilter(float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace);

    float thresholdSensitivity() const { return m_thresholdSensitivity; }
    void setThresholdSensitivity(float thresholdSensitivity) { m_thresholdSensitivity = thresholdSensitivity; }
    float smoothing() const { return m_smoothing; }
    void setSmoothing(float smoothing) { m_smoothing = smoothing; }
    const LMGpuColor& colorToReplace() const { return m_colorToReplace; }
    void setColorToReplace(const LMGpuColor& colorToReplace) { m_colorToReplace = colorToReplace; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_thresholdSensitivity;
    float m_smoothing;
    LMGpuColor m_colorToReplace;
};
