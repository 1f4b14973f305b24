#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Multiplies colours by 2 to the power exposure (stops); 0 leaves the picture unchanged. Kernel "exposureKernel".
class LMGpuExposureFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuExposureFilter(float exposure);

    float exposure() const { return m_exposure; }
    void setExposure(float exposure) { m_exposure = exposure; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_exposure;
};
