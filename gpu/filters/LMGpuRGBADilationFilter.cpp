/*
 * Builds the dilation from two single-direction passes, the flag false for the first and true for
 * the second.
 */
#include "gpu/filters/LMGpuRGBADilationFilter.h"

LMGpuRGBADilationFilter::LMGpuRGBADilationFilter(std::int64_t pixelRadius)
    : m_filter(base::makeRef<_LMGpuRGBADilationSinglePassFilter>(pixelRadius, false))
    , m_filter2(base::makeRef<_LMGpuRGBADilationSinglePassFilter>(pixelRadius, true))
{
    m_filter->addConsumer(m_filter2);
    setInitialFilters({ m_filter });
    setTerminalFilter(m_filter2);
}

void LMGpuRGBADilationFilter::setPixelRadius(std::int64_t pixelRadius)
{
    // Set on both, so that the two directions keep one radius.
    m_filter->setPixelRadius(pixelRadius);
    m_filter2->setPixelRadius(pixelRadius);
}
