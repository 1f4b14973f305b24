#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilter.h"

// A box blur over kernelWidth x kernelHeight texels, edges clamped, run as an image kernel of the device
// rather than a shader-library kernel. The kernel is made at the first pass and kept until a size changes.
class LMGpuBoxBlurFilter final : public LMGpuBaseFilter {
public:
    LMGpuBoxBlurFilter(std::int64_t kernelWidth, std::int64_t kernelHeight);

    std::int64_t kernelWidth() const { return m_kernelWidth; }
    void setKernelWidth(std::int64_t kernelWidth);
    std::int64_t kernelHeight() const { return m_kernelHeight; }
    void setKernelHeight(std::int64_t kernelHeight);
    const Ref<metal::BoxBlur>& kernel() const { return _kernel; }

    void encodeMPSKernel(metal::CommandBuffer& commandBuffer) override;

private:
    std::int64_t m_kernelWidth { 1 };
    std::int64_t m_kernelHeight { 1 };
    Ref<metal::BoxBlur> _kernel;
};
