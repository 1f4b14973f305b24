#pragma once

#include "gpu/filters/_LMGpuMorphologySinglePassFilter.h"

// One step of the erosion group: the minimum over pixelRadius pixels along one axis, vertical when set. Kernel
// "erosionKernel".
class _LMGpuErosionSinglePassFilter final : public _LMGpuMorphologySinglePassFilter {
public:
    _LMGpuErosionSinglePassFilter(std::int64_t pixelRadius, bool vertical)
        : _LMGpuMorphologySinglePassFilter("erosionKernel", pixelRadius, vertical)
    {
    }
};
