#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Sobel edge magnitude of the luminance, scaled by edgeStrength. Kernel "sobelEdgeDetectionKernel".
class LMGpuSobelEdgeDetectionFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuSobelEdgeDetectionFilter(float edgeStrength);

    float edgeStrength() const { return m_edgeStrength; }
    void setEdgeStrength(float edgeStrength) { m_edgeStrength = edgeStrength; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_edgeStrength;
};
