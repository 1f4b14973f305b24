#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Lays texture 2 over texture 1 by its own alpha scaled by 1 - mixturePercent: 0 shows the overlay as it comes. Kernel
// "alphaBlendKernel".
class LMGpuAlphaBlendFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuAlphaBlendFilter(float mixturePercent);

    float mixturePercent() const { return m_mixturePercent; }
    void setMixturePercent(float mixturePercent) { m_mixturePercent = mixturePercent; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_mixturePercent;
};
