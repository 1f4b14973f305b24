#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Pencil sketch: inverted Sobel edges of the luminance. Kernel "sketchKernel".
class LMGpuSketchFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuSketchFilter(float edgeStrength);

    float edgeStrength() const { return m_edgeStrength; }
    void setEdgeStrength(float edgeStrength) { m_edgeStrength = edgeStrength; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_edgeStrength;
};
