#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Black and white crosshatch shading of the luminance. Kernel "crosshatchKernel".
class LMGpuCrosshatchFilter final : public LMGpuBaseFilter {
public:
    LMGpuCrosshatchFilter(float crosshatchSpacing, float lineWidth);

    float crosshatchSpacing() const { return m_crosshatchSpacing; }
    void setCrosshatchSpacing(float crosshatchSpacing) { m_crosshatchSpacing = crosshatchSpacing; }
    float lineWidth() const { return m_lineWidth; }
    void setLineWidth(float lineWidth) { m_lineWidth = lineWidth; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_crosshatchSpacing;
    float m_lineWidth;
};
