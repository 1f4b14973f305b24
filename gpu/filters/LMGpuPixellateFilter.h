#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blocks of fractionalWidth of the picture's width. Kernel "pixellateKernel".
class LMGpuPixellateFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuPixellateFilter(float fractionalWidth);

    float fractionalWidth() const { return m_fractionalWidth; }
    void setFractionalWidth(float fractionalWidth) { m_fractionalWidth = fractionalWidth; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_fractionalWidth;
};
