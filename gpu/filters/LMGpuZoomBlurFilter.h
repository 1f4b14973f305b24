/*
 * A zoom blur pass whose size and centre are held by the parameter base class, not in members of
 * its own.
 */
#pragma once

#include "gpu/LMGpuParameterFilter.h"
#include "gpu/LMGpuPosition.h"

// Blurs along rays from blurCenter; size 0 leaves the picture unchanged. Kernel "zoomBlurKernel".
class LMGpuZoomBlurFilter final : public LMGpuParameterFilter<float, LMGpuPosition> {
public:
    LMGpuZoomBlurFilter(float blurSize, LMGpuPosition blurCenter)
        : LMGpuParameterFilter("zoomBlurKernel", blurSize, blurCenter)
    {
    }

    // The index follows the template argument order: 0 is the size, 1 the centre.
    float blurSize() const { return parameter<0>(); }
    void setBlurSize(float blurSize) { setParameter<0>(blurSize); }
    LMGpuPosition blurCenter() const { return parameter<1>(); }
    void setBlurCenter(LMGpuPosition blurCenter) { setParameter<1>(blurCenter); }
};
