#pragma once

#include <cstdint>

#include "gpu/LMGpuParameterFilter.h"

// One step of a morphology group: the kernel's extreme (minimum or maximum, of the luminance or per channel) over
// pixelRadius pixels along one axis, vertical when set. The four passes differ only in their kernel.
class _LMGpuMorphologySinglePassFilter : public LMGpuParameterFilter<std::int64_t, bool> {
public:
    _LMGpuMorphologySinglePassFilter(const char* kernelName, std::int64_t pixelRadius, bool vertical)
        : LMGpuParameterFilter(kernelName, pixelRadius, vertical)
    {
    }

    std::int64_t pixelRadius() const { return parameter<0>(); }
    void setPixelRadius(std::int64_t pixelRadius) { setParameter<0>(pixelRadius); }
    bool vertical() const { return parameter<1>(); }
    void setVertical(bool vertical) { setParameter<1>(vertical); }
};
