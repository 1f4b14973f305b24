/*
 * The blur feeds the mask pass, both also receive the group's input, and the mask's result is the
 * group's output.
 */
#include "gpu/filters/LMGpuUnsharpMaskFilter.h"

LMGpuUnsharpMaskFilter::LMGpuUnsharpMaskFilter(float sigma, float intensity)
    : m_blurFilter(base::makeRef<LMGpuGaussianBlurFilter>(sigma))
    , m_maskFilter(base::makeRef<_LMGpuUnsharpMaskFilter>(intensity))
{
    m_blurFilter->addConsumer(m_maskFilter);
    setInitialFilters({ m_blurFilter, m_maskFilter });
    setTerminalFilter(m_maskFilter);
}
