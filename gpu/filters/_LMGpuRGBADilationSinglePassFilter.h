#pragma once

#include "gpu/filters/_LMGpuMorphologySinglePassFilter.h"

// One step of the RGBA dilation group: the per-channel maximum over pixelRadius pixels along one axis, vertical when
// set. Kernel "rgbaDilationKernel".
class _LMGpuRGBADilationSinglePassFilter final : public _LMGpuMorphologySinglePassFilter {
public:
    _LMGpuRGBADilationSinglePassFilter(std::int64_t pixelRadius, bool vertical)
        : _LMGpuMorphologySinglePassFilter("rgbaDilationKernel", pixelRadius, vertical)
    {
    }
};
