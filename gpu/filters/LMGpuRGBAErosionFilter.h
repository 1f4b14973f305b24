#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/_LMGpuRGBAErosionSinglePassFilter.h"

// RGBA erosion over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuRGBAErosionFilter final : public LMGpuBaseFilterGroup {
public:
    explicit LMGpuRGBAErosionFilter(std::int64_t pixelRadius);

    std::int64_t pixelRadius() const { return m_filter->pixelRadius(); }
    void setPixelRadius(std::int64_t pixelRadius);

    const Ref<_LMGpuRGBAErosionSinglePassFilter>& filter() const { return m_filter; }
    const Ref<_LMGpuRGBAErosionSinglePassFilter>& filter2() const { return m_filter2; }

private:
    Ref<_LMGpuRGBAErosionSinglePassFilter> m_filter;
    Ref<_LMGpuRGBAErosionSinglePassFilter> m_filter2;
};
