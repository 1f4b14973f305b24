/*
 * Blurs with a metal::BoxBlur kernel that is built on the first encode and reused until a size
 * changes.
 */
#include "gpu/filters/LMGpuBoxBlurFilter.h"

#include <algorithm>

#include "gpu/LMGpuDevice.h"
#include "platform/metal/BoxBlur.h"

// The shader name stays empty because the work is done in encodeMPSKernel.
LMGpuBoxBlurFilter::LMGpuBoxBlurFilter(std::int64_t kernelWidth, std::int64_t kernelHeight)
    : LMGpuBaseFilter({}, true, false)
    , m_kernelWidth(kernelWidth)
    , m_kernelHeight(kernelHeight)
{
}

void LMGpuBoxBlurFilter::setKernelWidth(std::int64_t kernelWidth)
{
    m_kernelWidth = kernelWidth;
    // The built kernel was made for the old size, so it is dropped and the next encode builds
    // another.
    _kernel = nullptr;
}

void LMGpuBoxBlurFilter::setKernelHeight(std::int64_t kernelHeight)
{
    m_kernelHeight = kernelHeight;
    // Dropped for the same reason as when the width changes.
    _kernel = nullptr;
}

void LMGpuBoxBlurFilter::encodeMPSKernel(metal::CommandBuffer& commandBuffer)
{
    // The device counts sizes below 1 as 1; negative sizes must not wrap around on the way there.
    if (!_kernel) {
        _kernel = std::make_shared<metal::BoxBlur>(LMGpuDevice::sharedDevice(),
            std::size_t(std::max<std::int64_t>(m_kernelWidth, 0)),
            std::size_t(std::max<std::int64_t>(m_kernelHeight, 0)));
    }
    _kernel->encode(commandBuffer, firstInputTexture(), outputTextureInPass());
}
