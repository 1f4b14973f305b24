#pragma once

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/_LMGpuTiltShiftFilter.h"

// Keeps a horizontal band in focus and blurs above and below it: a Gaussian blur of sigma, then a pass that
// takes the blurred picture at texture 1 and the input at texture 2. Made with the band from 0.4 to 0.6 of
// the height and a fall-off rate of 0.2.
class LMGpuTiltShiftFilter final : public LMGpuBaseFilterGroup {
public:
    explicit LMGpuTiltShiftFilter(float sigma);

    // Stays the one the filter was made with.
    float sigma() const { return m_blurFilter->sigma(); }
    float topFocusLevel() const { return m_tiltShiftFilter->topFocusLevel(); }
    void setTopFocusLevel(float level) { m_tiltShiftFilter->setTopFocusLevel(level); }
    float bottomFocusLevel() const { return m_tiltShiftFilter->bottomFocusLevel(); }
    void setBottomFocusLevel(float level) { m_tiltShiftFilter->setBottomFocusLevel(level); }
    float focusFallOffRate() const { return m_tiltShiftFilter->focusFallOffRate(); }
    void setFocusFallOffRate(float rate) { m_tiltShiftFilter->setFocusFallOffRate(rate); }

    // The members: the blur, and the pass that combines its picture with the input.
    const Ref<LMGpuGaussianBlurFilter>& blurFilter() const { return m_blurFilter; }
    const Ref<_LMGpuTiltShiftFilter>& tiltShiftFilter() const { return m_tiltShiftFilter; }

private:
    Ref<LMGpuGaussianBlurFilter> m_blurFilter;
    Ref<_LMGpuTiltShiftFilter> m_tiltShiftFilter;
};
