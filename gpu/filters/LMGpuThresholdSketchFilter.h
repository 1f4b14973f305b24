#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Pencil sketch whose edges are cut at threshold. Kernel "thresholdSketchKernel".
class LMGpuThresholdSketchFilter final : public LMGpuBaseFilter {
public:
    LMGpuThresholdSketchFilter(float edgeStrength, float threshold);

    float edgeStrength() const { return m_edgeStrength; }
    void setEdgeStrength(float edgeStrength) { m_edgeStrength = edgeStrength; }
    float threshold() const { return m_threshold; }
    void setThreshold(float threshold) { m_threshold = threshold; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_edgeStrength;
    float m_threshold;
};
