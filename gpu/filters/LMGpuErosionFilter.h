#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/_LMGpuErosionSinglePassFilter.h"

// Erosion over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuErosionFilter final : public LMGpuBaseFilterGroup {
public:
    explicit LMGpuErosionFilter(std::int64_t pixelRadius);

    std::int64_t pixelRadius() const { return m_filter->pixelRadius(); }
    void setPixelRadius(std::int64_t pixelRadius);

    const Ref<_LMGpuErosionSinglePassFilter>& filter() const { return m_filter; }
    const Ref<_LMGpuErosionSinglePassFilter>& filter2() const { return m_filter2; }

private:
    Ref<_LMGpuErosionSinglePassFilter> m_filter;
    Ref<_LMGpuErosionSinglePassFilter> m_filter2;
};
