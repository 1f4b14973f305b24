#pragma once

#include "gpu/LMGpuBaseFilter.h"
#include "gpu/LMGpuPosition.h"

// Blurs along rays from blurCenter; size 0 leaves the picture unchanged. Kernel "zoomBlurKernel".
class LMGpuZoomBlurFilter final : public LMGpuBaseFilter {
public:
    LMGpuZoomBlurFilter(float blurSize, LMGpuPosition blurCenter);

    float blurSize() const { return m_blurSize; }
    void setBlurSize(float blurSize) { m_blurSize = blurSize; }
    LMGpuPosition blurCenter() const { return m_blurCenter; }
    void setBlurCenter(LMGpuPosition blurCenter) { m_blurCenter = blurCenter; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_blurSize;
    LMGpuPosition m_blurCenter;
};
