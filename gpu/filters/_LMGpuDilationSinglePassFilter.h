#pragma once

#include "gpu/filters/_LMGpuMorphologySinglePassFilter.h"

// One step of the dilation group: the maximum over pixelRadius pixels along one axis, vertical when set. Kernel
// "dilationKernel".
class _LMGpuDilationSinglePassFilter final : public _LMGpuMorphologySinglePassFilter {
public:
    _LMGpuDilationSinglePassFilter(std::int64_t pixelRadius, bool vertical)
        : _LMGpuMorphologySinglePassFilter("dilationKernel", pixelRadius, vertical)
    {
    }
};
