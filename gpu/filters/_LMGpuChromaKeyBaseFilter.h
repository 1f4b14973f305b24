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
    float smoothing() const { return parameter<1>(); }
    const LMGpuColor& colorToReplace() const { return parameter<2>(); }
};
