#pragma once

#include "gpu/LMGpuBaseFilterGroup.h"
#include "gpu/filters/LMGpuGaussianBlurFilter.h"
#include "gpu/filters/_LMGpuUnsharpMaskFilter.h"

// Sharpens by the difference between a picture and its Gaussian blur: a blur of sigma, then a mask pass of
// intensity that takes the blurred picture at texture 1 and the input at texture 2.
class LMGpuUnsharpMaskFilter final : public LMGpuBaseFilterGroup {
public:
    LMGpuUnsharpMaskFilter(float sigma, float intensity);

    // Stays the one the filter was made with.
    float sigma() const { return m_blurFilter->sigma(); }
    float intensity() const { return m_maskFilter->intensity(); }
    void setIntensity(float intensity) { m_maskFilter->setIntensity(intensity); }

    // The members: the blur, and the pass that combines its picture with the input.
    const Ref<LMGpuGaussianBlurFilter>& blurFilter() const { return m_blurFilter; }
    const Ref<_LMGpuUnsharpMaskFilter>& maskFilter() const { return m_maskFilter; }

private:
    Ref<LMGpuGaussianBlurFilter> m_blurFilter;
    Ref<_LMGpuUnsharpMaskFilter> m_maskFilter;
};
