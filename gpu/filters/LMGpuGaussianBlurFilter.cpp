/*
 * Runs a device Gaussian blur whose kernel object is created on first encoding and reused until
 * sigma changes.
 */
#include "gpu/filters/LMGpuGaussianBlurFilter.h"

#include "gpu/LMGpuDevice.h"
#include "platform/metal/GaussianBlur.h"

LMGpuGaussianBlurFilter::LMGpuGaussianBlurFilter(float sigma)
    : LMGpuBaseFilter({}, true, false)
    , m_sigma(sigma)
{
}

void LMGpuGaussianBlurFilter::setSigma(float sigma)
{
    m_sigma = sigma;
    // The kernel was built with the old sigma, so it is dropped here and the next encode builds
    // another.
    _kernel = nullptr;
}

void LMGpuGaussianBlurFilter::encodeMPSKernel(metal::CommandBuffer& commandBuffer)
{
    if (!_kernel)
        _kernel = std::make_shared<metal::GaussianBlur>(LMGpuDevice::sharedDevice(), m_sigma);
    _kernel->encode(commandBuffer, firstInputTexture(), outputTextureInPass());
}
