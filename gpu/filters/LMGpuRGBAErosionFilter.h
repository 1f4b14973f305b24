#pragma once

#include "gpu/filters/LMGpuMorphologyFilter.h"
#include "gpu/filters/_LMGpuRGBAErosionSinglePassFilter.h"

// RGBA erosion over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuRGBAErosionFilter final : public LMGpuMorphologyFilter<_LMGpuRGBAErosionSinglePassFilter> {
public:
    using LMGpuMorphologyFilter::LMGpuMorphologyFilter;
};
