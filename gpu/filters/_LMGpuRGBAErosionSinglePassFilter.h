#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilter.h"

// One step of the RGBA erosion group: the per-channel minimum over pixelRadius pixels along one axis, vertical when
// set. Kernel "rgbaErosionKernel".
class _LMGpuRGBAErosionSinglePassFilter final : public LMGpuBaseFilter {
public:
    _LMGpuRGBAErosionSinglePassFilter(std::int64_t pixelRadius, bool vertical);

    std::int64_t pixelRadius() const { return m_pixelRadius; }
    void setPixelRadius(std::int64_t pixelRadius) { m_pixelRadius = pixelRadius; }
    bool vertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }

    void updateParameters(metal::ComputeCommandEncoder& encoder) override;

private:
    std::int64_t m_pixelRadius;
    bool m_vertical;
};
