/*
 * Wires a Gaussian blur into a focusing pass that ends the group.
 */
#include "gpu/filters/LMGpuTiltShiftFilter.h"

LMGpuTiltShiftFilter::LMGpuTiltShiftFilter(float sigma)
    : m_blurFilter(base::makeRef<LMGpuGaussianBlurFilter>(sigma))
    , m_tiltShiftFilter(base::makeRef<_LMGpuTiltShiftFilter>(0.4f, 0.6f, 0.2f))
{
    m_blurFilter->addConsumer(m_tiltShiftFilter);
    // Both are initial filters because the second pass needs the unblurred input besides the
    // blur's output.
    setInitialFilters({ m_blurFilter, m_tiltShiftFilter });
    setTerminalFilter(m_tiltShiftFilter);
}
