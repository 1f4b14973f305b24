#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Mixes texture 1 and texture 2 by mixturePercent; 0 gives texture 1. Kernel "dissolveBlendKernel".
class LMGpuDissolveBlendFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuDissolveBlendFilter(float mixturePercent);

    float mixturePercent() const { return m_mixturePercent; }
    void setMixturePercent(float mixturePercent) { m_mixturePercent = mixturePercent; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_mixturePercent;
};
