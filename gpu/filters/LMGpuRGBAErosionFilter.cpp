/*
 * Builds the erosion from two single-direction passes, the flag false for the first and true for
 * the second.
 */
#include "gpu/filters/LMGpuRGBAErosionFilter.h"

LMGpuRGBAErosionFilter::LMGpuRGBAErosionFilter(std::int64_t pixelRadius)
    : m_filter(base::makeRef<_LMGpuRGBAErosionSinglePassFilter>(pixelRadius, false))
    , m_filter2(base::makeRef<_LMGpuRGBAErosionSinglePassFilter>(pixelRadius, true))
{
    m_filter->addConsumer(m_filter2);
    setInitialFilters({ m_filter });
    setTerminalFilter(m_filter2);
}

void LMGpuRGBAErosionFilter::setPixelRadius(std::int64_t pixelRadius)
{
    // Set on both, so that the two directions keep one radius.
    m_filter->setPixelRadius(pixelRadius);
    m_filter2->setPixelRadius(pixelRadius);
}
