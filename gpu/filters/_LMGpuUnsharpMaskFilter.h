#pragma once

#include "gpu/LMGpuBaseFilter.h"

// The combining step of the unsharp mask group: texture 1 the blurred picture, texture 2 the group input. Kernel
// "unsharpMaskKernel".
class _LMGpuUnsharpMaskFilter final : public LMGpuBaseFilter {
public:
    explicit _LMGpuUnsharpMaskFilter(float intensity);

    float intensity() const { return m_intensity; }
    void setIntensity(float intensity) { m_intensity = intensity; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_intensity;
};
