#pragma once

#include "gpu/LMGpuBaseFilter.h"

// Coloured dots on black, fractionalWidth of the picture's width apart. Kernel "polkaDotKernel".
class LMGpuPolkaDotFilter final : public LMGpuBaseFilter {
public:
    LMGpuPolkaDotFilter(float fractionalWidth, float dotScaling);

    float fractionalWidth() const { return m_fractionalWidth; }
    void setFractionalWidth(float fractionalWidth) { m_fractionalWidth = fractionalWidth; }
    float dotScaling() const { return m_dotScaling; }
    void setDotScaling(float dotScaling) { m_dotScaling = dotScaling; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    float m_fractionalWidth;
    float m_dotScaling;
};
