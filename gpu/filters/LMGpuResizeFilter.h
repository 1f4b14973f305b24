#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuSize.h"

// Scales a picture by size.width x size.height relative to the input (kernel "resizeKernel"); the output is
// the input size times the factors, truncated.
class LMGpuResizeFilter final : public LMGpuParameterFilter<LMGpuSize> {
public:
    explicit LMGpuResizeFilter(LMGpuSize size)
        : LMGpuParameterFilter("resizeKernel", size)
    {
    }

    LMGpuSize size() const { return parameter<0>(); }
    void setSize(LMGpuSize size) { setParameter<0>(size); }

    Size outputTextureSize(std::int64_t width, std::int64_t height) const override;
};
