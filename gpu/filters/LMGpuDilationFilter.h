#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/_LMGpuDilationSinglePassFilter.h"

// Dilation over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuDilationFilter final : public LMGpuBaseFilterGroup {
public:
    explicit LMGpuDilationFilter(std::int64_t pixelRadius);

    std::int64_t pixelRadius() const { return m_filter->pixelRadius(); }
    void setPixelRadius(std::int64_t pixelRadius);

    const Ref<_LMGpuDilationSinglePassFilter>& filter() const { return m_filter; }
    const Ref<_LMGpuDilationSinglePassFilter>& filter2() const { return m_filter2; }

private:
    Ref<_LMGpuDilationSinglePassFilter> m_filter;
    Ref<_LMGpuDilationSinglePassFilter> m_filter2;
};
