#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Blocks of fractionalWidth of the picture's width. Kernel "pixellateKernel".
class LMGpuPixellateFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuPixellateFilter(float fractionalWidth)
        : LMGpuParameterFilter("pixellateKernel", fractionalWidth)
    {
    }

    float fractionalWidth() const { return parameter<0>(); }
    void setFractionalWidth(float fractionalWidth) { setParameter<0>(fractionalWidth); }
};
