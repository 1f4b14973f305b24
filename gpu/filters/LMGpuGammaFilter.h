#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Raises colours to the power gamma; 1 leaves the picture unchanged. Kernel "gammaKernel".
class LMGpuGammaFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuGammaFilter(float gamma);

    float gamma() const { return m_gamma; }
    void setGamma(float gamma) { m_gamma = gamma; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_gamma;
};
