#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/Simd.h"

// Applies a 3 x 3 convolution matrix to each pixel's neighbourhood (kernel "convolution3x3Kernel"); the
// matrix travels as three columns padded to four floats (48 bytes).
class LMGpuConvolution3x3Filter : public LMGpuBaseFilter {
public:
    explicit LMGpuConvolution3x3Filter(const gpu::Float3x3& convolution);

    const gpu::Float3x3& convolution() const { return m_convolution; }
    void setConvolution(const gpu::Float3x3& convolution) { m_convolution = convolution; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    gpu::Float3x3 m_convolution;
};
