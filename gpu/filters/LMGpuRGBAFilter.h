#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Multiplies each channel by its own factor; all 1 leave the picture unchanged. Kernel "rgbaKernel".
class LMGpuRGBAFilter final : public LMGpuBaseFilter {
public:
    LMGpuRGBAFilter(float red, float green, float blue, float alpha);

    float red() const { return m_red; }
    void setRed(float red) { m_red = red; }
    float green() const { return m_green; }
    void setGreen(float green) { m_green = green; }
    float blue() const { return m_blue; }
    void setBlue(float blue) { m_blue = blue; }
    float alpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_red;
    float m_green;
    float m_blue;
    float m_alpha;
};
