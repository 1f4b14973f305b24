#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/Simd.h"

// Applies a 3 x 3 convolution matrix to each pixel's neighbourhood (kernel "convolution3x3Kernel"); the
// matrix travels as three columns padded to four floats (48 bytes).
class LMGpuConvolution3x3Filter : public LMGpuParameterFilter<gpu::Float3x3> {
public:
    explicit LMGpuConvolution3x3Filter(const gpu::Float3x3& convolution)
        : LMGpuParameterFilter("convolution3x3Kernel", convolution)
    {
    }

    const gpu::Float3x3& convolution() const { return parameter<0>(); }
    void setConvolution(const gpu::Float3x3& convolution) { setParameter<0>(convolution); }
};
