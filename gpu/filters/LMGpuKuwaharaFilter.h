#pragma once

#include <cstdint>

#include "gpu/LMGpuParameterFilter.h"

// Kuwahara oil-paint smoothing over radius pixels; 0 leaves the picture unchanged. Kernel "kuwaharaKernel".
class LMGpuKuwaharaFilter final : public LMGpuParameterFilter<std::int64_t> {
public:
    explicit LMGpuKuwaharaFilter(std::int64_t radius)
        : LMGpuParameterFilter("kuwaharaKernel", radius)
    {
    }

    std::int64_t radius() const { return parameter<0>(); }
    void setRadius(std::int64_t radius) { setParameter<0>(radius); }
};
