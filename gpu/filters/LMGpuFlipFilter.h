#pragma once

#include "gpu/LMGpuParameterFilter.h"

// Mirrors a picture across its vertical axis (horizontal) and/or its horizontal axis (vertical); both off copies it.
// Kernel "flipKernel".
class LMGpuFlipFilter final : public LMGpuParameterFilter<bool, bool> {
public:
    LMGpuFlipFilter(bool horizontal, bool vertical)
        : LMGpuParameterFilter("flipKernel", horizontal, vertical)
    {
    }

    bool horizontal() const { return parameter<0>(); }
    void setHorizontal(bool horizontal) { setParameter<0>(horizontal); }
    bool vertical() const { return parameter<1>(); }
    void setVertical(bool vertical) { setParameter<1>(vertical); }
};
