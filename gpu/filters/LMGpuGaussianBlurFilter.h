#pragma once

#include "gpu/LMGpuBaseFilter.h"

// A Gaussian blur of standard deviation sigma texels, edges clamped, run as an image kernel of the device
// rather than a shader-library kernel. The kernel is made at the first pass and kept until sigma changes.
class LMGpuGaussianBlurFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuGaussianBlurFilter(float sigma);

    float sigma() const { return m_sigma; }
    void setSigma(float sigma);
    const Ref<metal::GaussianBlur>& kernel() const { return _kernel; }

    void encodeMPSKernel(metal::CommandBuffer& commandBuffer) override;

private:
    float m_sigma { 0 };
    Ref<metal::GaussianBlur> _kernel;
};
