#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilter.h"

// One step of a morphology group: the kernel's extreme (minimum or maximum, of the luminance or per channel) over
// pixelRadius pixels along one axis, vertical when set. The four passes differ only in their kernel.
class _LMGpuMorphologySinglePassFilter : public LMGpuBaseFilter {
public:
    _LMGpuMorphologySinglePassFilter(const char* kernelName, std::int64_t pixelRadius, bool vertical);

    std::int64_t pixelRadius() const { return m_pixelRadius; }
    void setPixelRadius(std::int64_t pixelRadius) { m_pixelRadius = pixelRadius; }
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    std::int64_t m_pixelRadius;
    bool m_vertical;
};
