/*
 * Holds the two parameters of the polar pixellation in the parameter base class, which the
 * accessors reach by position.
 */
#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuPosition.h"
#include "gpu/LMGpuSize.h"

// Pixellates in polar coordinates about center. Kernel "polarPixellateKernel".
class LMGpuPolarPixellateFilter final : public LMGpuParameterFilter<LMGpuSize, LMGpuPosition> {
public:
    // The order here must follow the template arguments: the size is parameter 0 and the centre
    // parameter 1.
    LMGpuPolarPixellateFilter(LMGpuSize pixelSize, LMGpuPosition center)
        : LMGpuParameterFilter("polarPixellateKernel", pixelSize, center)
    {
    }

    LMGpuSize pixelSize() const { return parameter<0>(); }
    void setPixelSize(LMGpuSize pixelSize) { setParameter<0>(pixelSize); }
    LMGpuPosition center() const { return parameter<1>(); }
    void setCenter(LMGpuPosition center) { setParameter<1>(center); }
};
