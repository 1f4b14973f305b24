#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuPosition.h"
#include "gpu/LMGpuSize.h"

// Pixellates in polar coordinates about center. Kernel "polarPixellateKernel".
class LMGpuPolarPixellateFilter final : public LMGpuBaseFilter {
public:
    LMGpuPolarPixellateFilter(LMGpuSize pixelSize, LMGpuPosition center);

    LMGpuSize pixelSize() const { return m_pixelSize; }
    void setPixelSize(LMGpuSize pixelSize) { m_pixelSize = pixelSize; }
    LMGpuPosition center() const { return m_center; }
    void setCenter(LMGpuPosition center) { m_center = center; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    LMGpuSize m_pixelSize;
    LMGpuPosition m_center;
};
