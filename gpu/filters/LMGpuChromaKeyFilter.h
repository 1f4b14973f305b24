#pragma once

#include "gpu/filters/_LMGpuChromaKeyBaseFilter.h"

// Makes pixels close to colorToReplace transparent. Kernel "chromaKeyKernel".
class LMGpuChromaKeyFilter final : public _LMGpuChromaKeyBaseFilter {
public:
    LMGpuChromaKeyFilter(float thresholdSensitivity, float smoothing, LMGpuColor colorToReplace)
        : _LMGpuChromaKeyBaseFilter("chromaKeyKernel", thresholdSensitivity, smoothing, colorToReplace)
    {
    }
};
