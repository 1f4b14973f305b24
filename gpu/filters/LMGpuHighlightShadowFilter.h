#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Lifts shadows and pulls down highlights; shadows 0 and highlights 1 leave the picture unchanged. Kernel
// "highlightShadowKernel".
class LMGpuHighlightShadowFilter final : public LMGpuBaseFilter {
public:
    LMGpuHighlightShadowFilter(float shadows, float highlights);

    float shadows() const { return m_shadows; }
    void setShadows(float shadows) { m_shadows = shadows; }
    float highlights() const { return m_highlights; }
    void setHighlights(float highlights) { m_highlights = highlights; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_shadows;
    float m_highlights;
};
