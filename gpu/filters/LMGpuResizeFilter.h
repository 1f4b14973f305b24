#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuSize.h"

// Scales a picture by size.width x size.height relative to the input (kernel "resizeKernel"); the output is
// the input size times the factors, truncated.
class LMGpuResizeFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuResizeFilter(LMGpuSize size);

    LMGpuSize size() const { return m_size; }
    void setSize(LMGpuSize size) { m_size = size; }

    Size outputTextureSize(std::int64_t width, std::int64_t height) const override;
    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuSize m_size;
};
