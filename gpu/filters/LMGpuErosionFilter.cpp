/*
 * Chains two single-pass erosions into one filter group, so the second works on the first one's
 * output.
 */
#include "gpu/filters/LMGpuErosionFilter.h"

LMGpuErosionFilter::LMGpuErosionFilter(std::int64_t pixelRadius)
    : m_filter(base::makeRef<_LMGpuErosionSinglePassFilter>(pixelRadius, false))
    , m_filter2(base::makeRef<_LMGpuErosionSinglePassFilter>(pixelRadius, true))
{
    m_filter->addConsumer(m_filter2);
    setInitialFilters({ m_filter });
    setTerminalFilter(m_filter2);
}

void LMGpuErosionFilter::setPixelRadius(std::int64_t pixelRadius)
{
    // Both passes need the same radius, or the horizontal and vertical reach would differ.
    m_filter->setPixelRadius(pixelRadius);
    m_filter2->setPixelRadius(pixelRadius);
}
