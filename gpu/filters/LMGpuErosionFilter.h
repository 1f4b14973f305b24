#pragma once

#include "gpu/filters/LMGpuMorphologyFilter.h"
#include "gpu/filters/_LMGpuErosionSinglePassFilter.h"

// Erosion over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuErosionFilter final : public LMGpuMorphologyFilter<_LMGpuErosionSinglePassFilter> {
public:
    using LMGpuMorphologyFilter::LMGpuMorphologyFilter;
};
