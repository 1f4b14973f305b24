#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Turns every colour's hue by an angle in degrees (kernel "hueKernel", which receives radians); 0 leaves the
// picture unchanged.
class LMGpuHueFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuHueFilter(float hue);

    float hue() const { return m_hue; }
    void setHue(float hue);

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_hue { 0 };
    float _hue { 0 };
};
