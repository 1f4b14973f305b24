#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Blurs along a line at blurAngle degrees; size 0 leaves the picture unchanged. Kernel "motionBlurKernel".
class LMGpuMotionBlurFilter final : public LMGpuBaseFilter {
public:
    LMGpuMotionBlurFilter(float blurSize, float blurAngle);

    float blurSize() const { return m_blurSize; }
    void setBlurSize(float blurSize) { m_blurSize = blurSize; }
    float blurAngle() const { return m_blurAngle; }
    void setBlurAngle(float blurAngle) { m_blurAngle = blurAngle; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_blurSize;
    float m_blurAngle;
};
