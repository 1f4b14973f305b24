#pragma once

#include "gpu/LMGpuParameterFilter.h"

// The combining step of the beauty group: texture 1 the smoothed picture, texture 2 the edges, texture 3 the group
// input. Kernel "beautyCombinationKernel".
class _LMGpuBeautyCombinationFilter final : public LMGpuParameterFilter<float> {
public:
    explicit _LMGpuBeautyCombinationFilter(float smoothDegree)
        : LMGpuParameterFilter("beautyCombinationKernel", smoothDegree)
    {
    }

    float smoothDegree() const { return parameter<0>(); }
    void setSmoothDegree(float smoothDegree) { setParameter<0>(smoothDegree); }
};
