#pragma once

#include "gpu/LMGpuColor.h"
#include "gpu/LMGpuParameterFilter.h"

// Keys out the pixels close to colorToReplace, within thresholdSensitivity and with smoothing at the edge. The
// key and the key blend differ only in their kernel.
class _LMGpuChromaKeyBaseFilter : public LMGpuParameterFilter<float, float, LMGpuColor> {
public:
    _LMGpuChromaKeyBaseFilter(
        const char* kernelName, float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace)
        : LMGpuParameterFilter(kernelName, thresholdSensitivity, smoothing, colorToReplace)
    {
    }

    float thresholdSensitivity() const { return parameter<0>(); }
    void setThresholdSensitivity(float thresholdSensitivity) { setParameter<0>(thresholdSensitivity); }
    float smoothing() const { return parameter<1>(); }
    void setSmoothing(float smoothing) { setParameter<1>(smoothing); }
    const LMGpuColor& colorToReplace() const { return parameter<2>(); }
    void setColorToReplace(const LMGpuColor& colorToReplace) { setParameter<2>(colorToReplace); }
};
