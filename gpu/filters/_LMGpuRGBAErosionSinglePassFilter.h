#pragma once

#include "gpu/filters/_LMGpuMorphologySinglePassFilter.h"

// One step of the RGBA erosion group: the per-channel minimum over pixelRadius pixels along one axis, vertical when
// set. Kernel "rgbaErosionKernel".
class _LMGpuRGBAErosionSinglePassFilter final : public _LMGpuMorphologySinglePassFilter {
public:
    _LMGpuRGBAErosionSinglePassFilter(std::int64_t pixelRadius, bool vertical)
        : _LMGpuMorphologySinglePassFilter("rgbaErosionKernel", pixelRadius, vertical)
    {
    }
};
