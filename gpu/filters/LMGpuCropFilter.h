#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuRect.h"

// Cuts rect out of a picture, all four values fractions of the input (kernel "cropKernel"); the output is
// rect's width and height times the input size, truncated.
class LMGpuCropFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuCropFilter(LMGpuRect rect);

    LMGpuRect rect() const { return m_rect; }
    void setRect(LMGpuRect rect) { m_rect = rect; }

    Size outputTextureSize(std::int64_t width, std::int64_t height) const override;
    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuRect m_rect;
};
