#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Black and white halftone dots, fractionalWidth of the picture's width apart. Kernel "halftoneKernel".
class LMGpuHalftoneFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuHalftoneFilter(float fractionalWidth);

    float fractionalWidth() const { return m_fractionalWidth; }
    void setFractionalWidth(float fractionalWidth) { m_fractionalWidth = fractionalWidth; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_fractionalWidth;
};
