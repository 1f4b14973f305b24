/*
 * Averages texels by handing one box kernel per axis to the separable convolution; encode wraps
 * the same apply call as work for a command buffer.
 */
#include "platform/metal/BoxBlur.h"

#include <algorithm>

#include "platform/metal/ImageKernelSupport.h"
#include "platform/metal/SeparableConvolution.h"
#include "platform/metal/Texture.h"

namespace metal {

static size_t centredSize(size_t size)
{
    // 0 becomes 1, 4 becomes 5 and 5 stays 5.
    size = std::max<size_t>(size, 1);
    return size % 2 ? size : size + 1;
}

static std::vector<float> boxHalfKernel(size_t size)
{
    // Holds the centre weight and one side only: size 5 gives three weights of 0.2, which mirrored
    // make five that sum to 1.
    return std::vector<float>(size / 2 + 1, 1.f / float(size));
}

BoxBlur::BoxBlur(Ref<Device> device, size_t kernelWidth, size_t kernelHeight)
    : m_device(std::move(device))
    , m_kernelWidth(centredSize(kernelWidth))
    , m_kernelHeight(centredSize(kernelHeight))
{
}

base::Expected<void> BoxBlur::apply(const Texture& source, Texture& destination, Threading threading) const
{
    if (m_kernelWidth == 1 && m_kernelHeight == 1)
        return copyTexture(source, destination);
    return convolveSeparable(
        source, destination, boxHalfKernel(m_kernelWidth), boxHalfKernel(m_kernelHeight), threading);
}

void BoxBlur::encode(CommandBuffer& commandBuffer, Ref<Texture> source, Ref<Texture> destination) const
{
    // The closure holds a copy of the blur, so this object may be gone when the work runs.
    encodeImageKernel(commandBuffer, std::move(source), std::move(destination), "BoxBlur",
        [blur = *this](const Texture& in, Texture& out) { return blur.apply(in, out); });
}

} // namespace metal
