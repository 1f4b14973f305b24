/*
 * Chains two single-pass dilations into one filter group, so the second works on the first one's
 * output.
 */
#include "gpu/filters/LMGpuDilationFilter.h"

LMGpuDilationFilter::LMGpuDilationFilter(std::int64_t pixelRadius)
    : m_filter(base::makeRef<_LMGpuDilationSinglePassFilter>(pixelRadius, false))
    , m_filter2(base::makeRef<_LMGpuDilationSinglePassFilter>(pixelRadius, true))
{
    m_filter->addConsumer(m_filter2);
    setInitialFilters({ m_filter });
    setTerminalFilter(m_filter2);
}

void LMGpuDilationFilter::setPixelRadius(std::int64_t pixelRadius)
{
    // Both passes need the same radius, or the horizontal and vertical reach would differ.
    m_filter->setPixelRadius(pixelRadius);
    m_filter2->setPixelRadius(pixelRadius);
}
