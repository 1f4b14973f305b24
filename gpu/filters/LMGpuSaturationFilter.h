#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Mixes each pixel with its luminance; 1 leaves the picture unchanged, 0 makes it grey. Kernel "saturationKernel".
class LMGpuSaturationFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuSaturationFilter(float saturation);

    float saturation() const { return m_saturation; }
    void setSaturation(float saturation) { m_saturation = saturation; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_saturation;
};
