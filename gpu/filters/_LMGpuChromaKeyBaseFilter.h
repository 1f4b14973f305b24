#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuColor.h"

// Keys out the pixels close to colorToReplace, within thresholdSensitivity and with smoothing at the edge. The
// key and the key blend differ only in their kernel.
class _LMGpuChromaKeyBaseFilter : public LMGpuBaseFilter {
public:
    _LMGpuChromaKeyBaseFilter(
        const char* kernelName, float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace);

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
