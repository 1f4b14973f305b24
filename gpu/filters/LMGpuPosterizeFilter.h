#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Reduces each colour channel to colorLevels steps. Kernel "posterizeKernel".
class LMGpuPosterizeFilter final : public LMGpuBaseFilter {
public:
    explicit LMGpuPosterizeFilter(float colorLevels);

    float colorLevels() const { return m_colorLevels; }
    void setColorLevels(float colorLevels) { m_colorLevels = colorLevels; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_colorLevels;
};
