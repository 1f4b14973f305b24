#pragma once

#include "gpu/filters/LMGpuMorphologyFilter.h"
#include "gpu/filters/_LMGpuDilationSinglePassFilter.h"

// Dilation over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuDilationFilter final : public LMGpuMorphologyFilter<_LMGpuDilationSinglePassFilter> {
public:
    using LMGpuMorphologyFilter::LMGpuMorphologyFilter;
};
