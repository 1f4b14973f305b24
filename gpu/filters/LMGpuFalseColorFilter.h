#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuColor.h"

// Maps luminance onto a ramp from firstColor (dark) to secondColor (light). Kernel "falseColorKernel".
class LMGpuFalseColorFilter final : public LMGpuBaseFilter {
public:
    LMGpuFalseColorFilter(LMGpuColor firstColor, LMGpuColor secondColor);

    const LMGpuColor& firstColor() const { return m_firstColor; }
    void setFirstColor(const LMGpuColor& firstColor) { m_firstColor = firstColor; }
    const LMGpuColor& secondColor() const { return m_secondColor; }
    void setSecondColor(const LMGpuColor& secondColor) { m_secondColor = secondColor; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuColor m_firstColor;
    LMGpuColor m_secondColor;
};
