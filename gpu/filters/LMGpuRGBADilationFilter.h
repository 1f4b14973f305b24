#pragma once

#include <cstdint>

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/_LMGpuRGBADilationSinglePassFilter.h"

// RGBA dilation over pixelRadius pixels in a horizontal pass followed by a vertical one.
class LMGpuRGBADilationFilter final : public LMGpuBaseFilterGroup {
public:
    explicit LMGpuRGBADilationFilter(std::int64_t pixelRadius);

    std::int64_t pixelRadius() const { return m_filter->pixelRadius(); }
    void setPixelRadius(std::int64_t pixelRadius);

    const Ref<_LMGpuRGBADilationSinglePassFilter>& filter() const { return m_filter; }
    const Ref<_LMGpuRGBADilationSinglePassFilter>& filter2() const { return m_filter2; }

private:
    Ref<_LMGpuRGBADilationSinglePassFilter> m_filter;
    Ref<_LMGpuRGBADilationSinglePassFilter> m_filter2;
};
