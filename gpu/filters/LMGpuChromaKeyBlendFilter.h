#pragma once

#include "gpu/filters/_LMGpuChromaKeyBaseFilter.h"

// Shows texture 2 where texture 1 is close to colorToReplace. Kernel "chromaKeyBlendKernel".
class LMGpuChromaKeyBlendFilter final : public _LMGpuChromaKeyBaseFilter {
public:
    LMGpuChromaKeyBlendFilter(float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace)
        : _LMGpuChromaKeyBaseFilter("chromaKeyBlendKernel", thresholdSensitivity, smoothing, colorToReplace)
    {
    }
};
