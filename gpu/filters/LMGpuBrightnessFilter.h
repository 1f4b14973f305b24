#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Adds brightness to every colour channel; 0 leaves the picture unchanged. Kernel "brightnessKernel".
class LMGpuBrightnessFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuBrightnessFilter(float brightness);

    float brightness() const { return m_brightness; }
    void setBrightness(float brightness) { m_brightness = brightness; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_brightness;
};
