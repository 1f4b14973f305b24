#pragma once

#include "gpu/filters/LMGpuMorphologyFilter.h"
#include "gpu/filters/_LMGpuRGBADilationSinglePassFilter.h"

// RGBA dilation over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuRGBADilationFilter final : public LMGpuMorphologyFilter<_LMGpuRGBADilationSinglePassFilter> {
public:
    using LMGpuMorphologyFilter::LMGpuMorphologyFilter;
};
