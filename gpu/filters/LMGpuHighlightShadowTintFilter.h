#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuColor.h"

// Tints shadows and highlights with their own colours; intensities 0 leave the picture unchanged. Kernel
// "highlightShadowTintKernel".
class LMGpuHighlightShadowTintFilter final : public LMGpuBaseFilter {
public:
    LMGpuHighlightShadowTintFilter(LMGpuColor shadowTintColor, float shadowTintIntensity, LMGpuColor highlightTintColor,
        float highlightTintIntensity);

    const LMGpuColor& shadowTintColor() const { return m_shadowTintColor; }
    void setShadowTintColor(const LMGpuColor& shadowTintColor) { m_shadowTintColor = shadowTintColor; }
    float shadowTintIntensity() const { return m_shadowTintIntensity; }
    void setShadowTintIntensity(float shadowTintIntensity) { m_shadowTintIntensity = shadowTintIntensity; }
    const LMGpuColor& highlightTintColor() const { return m_highlightTintColor; }
    void setHighlightTintColor(const LMGpuColor& highlightTintColor) { m_highlightTintColor = highlightTintColor; }
    float highlightTintIntensity() const { return m_highlightTintIntensity; }
    void setHighlightTintIntensity(float highlightTintIntensity) { m_highlightTintIntensity = highlightTintIntensity; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuColor m_shadowTintColor;
    float m_shadowTintIntensity;
    LMGpuColor m_highlightTintColor;
    float m_highlightTintIntensity;
};
