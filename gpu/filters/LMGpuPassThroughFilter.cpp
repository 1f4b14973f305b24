/*
 * Decides for each arriving texture, by a flag read anew every time, between the base class's
 * kernel run and plain forwarding.
 */
#include "gpu/filters/LMGpuPassThroughFilter.h"

LMGpuPassThroughFilter::LMGpuPassThroughFilter(bool createTexture)
    : LMGpuBaseFilter("passThroughKernel", false, false)
    , m_createTexture(createTexture)
{
}

void LMGpuPassThroughFilter::newTextureAvailable(const LMGpuTexture& texture, LMGpuImageSource& source)
{
    if (m_createTexture) {
        LMGpuBaseFilter::newTextureAvailable(texture, source);
        return;
    }
    forwardTexture(texture);
}
