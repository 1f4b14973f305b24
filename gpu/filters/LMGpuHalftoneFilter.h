#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Black and white halftone dots, fractionalWidth of the picture's width apart. Kernel "halftoneKernel".
class LMGpuHalftoneFilter final : public LMGpuParameterFilter<float> {
public:
    explicit LMGpuHalftoneFilter(float fractionalWidth)
        : LMGpuParameterFilter("halftoneKernel", fractionalWidth)
    {
    }

    float fractionalWidth() const { return parameter<0>(); }
    void setFractionalWidth(float fractionalWidth) { setParameter<0>(fractionalWidth); }
};
