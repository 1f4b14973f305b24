#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Scales contrast about mid-grey; 1 leaves the picture unchanged. Kernel "contrastKernel".
class LMGpuContrastFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuContrastFilter(float contrast);

    float contrast() const { return m_contrast; }
    void setContrast(float contrast) { m_contrast = contrast; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_contrast;
};
