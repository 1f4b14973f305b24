#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuRect.h"

// Cuts rect out of a picture, all four values fractions of the input (kernel "cropKernel"); the output is
// rect's width and height times the input size, truncated.
class LMGpuCropFilter final : public LMGpuParameterFilter<LMGpuRect> {
public:
    explicit LMGpuCropFilter(LMGpuRect rect)
        : LMGpuParameterFilter("cropKernel", rect)
    {
    }

    LMGpuRect rect() const { return parameter<0>(); }
    void setRect(LMGpuRect rect) { setParameter<0>(rect); }

    Size outputTextureSize(std::int64_t width, std::int64_t height) const override;
};
