#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuColor.h"

// Tints the picture's luminance with one colour; intensity 0 leaves the picture unchanged. Kernel "monochromeKernel".
class LMGpuMonochromeFilter final : public LMGpuBaseFilter {
public:
    LMGpuMonochromeFilter(LMGpuColor color, float intensity);

    const LMGpuColor& color() const { return m_color; }
    void setColor(const LMGpuColor& color) { m_color = color; }
    float intensity() const { return m_intensity; }
    void setIntensity(float intensity) { m_intensity = intensity; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuColor m_color;
    float m_intensity;
};
