#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Sharpens against the four neighbours; 0 leaves the picture unchanged. Kernel "sharpenKernel".
class LMGpuSharpenFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuSharpenFilter(float sharpeness);

    float sharpeness() const { return m_sharpeness; }
    void setSharpeness(float sharpeness) { m_sharpeness = sharpeness; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_sharpeness;
};
