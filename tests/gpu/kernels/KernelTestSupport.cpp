/*
 * Makes input textures and pushes kernels through the whole compute path for the kernel tests. A
 * run installs the shader library, finds the kernel by name, builds its pipeline, binds textures
 * and bytes, dispatches, and waits before it hands back the status, error text and output. A
 * failure before the dispatch comes back as an Error result with a null output, so callers have to
 * check the status before they touch the texture.
 */
#include "KernelTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "gpu/kernels/ShaderLibrary.h"
#include "platform/metal/CommandBuffer.h"
#include "platform/metal/CommandQueue.h"
#include "platform/metal/ComputeCommandEncoder.h"
#include "platform/metal/ComputePipelineState.h"
#include "platform/metal/Device.h"
#include "platform/metal/Function.h"
#include "platform/metal/Library.h"

namespace kernel_test {

Ref<metal::Texture> makeTexture(size_t width, size_t height, metal::PixelFormat format)
{
    return metal::Texture::create(metal::TextureDescriptor::texture2D(
        format, width, height, metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite));
}

Ref<metal::Texture> patternTexture(size_t width, size_t height, uint32_t seed, metal::PixelFormat format)
{
    auto texture = makeTexture(width, height, format);
    // The + 1 keeps seed 0 from giving state 0, which the shifts and xors below could never leave.
    // The same size and seed always give the same texture.
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            // With width 54, columns 0 to 17 are opaque, then 21, 28, 35, 42 and 49 are
            // transparent. Only the last branch draws a random number for alpha.
            int alpha;
            // Left third opaque, a transparent column band, the rest of varied alpha.
            if (x * 3 < width)
                alpha = 255;
            else if (x % 7 == 0)
                alpha = 0;
            else
                alpha = int(next() % 256);
            auto channel = [&](size_t base) {
                int smooth = int((base * 37 + x * 255 / std::max<size_t>(width, 1) + y * 3) % 256);
                int noisy = std::clamp(smooth + int(next() % 41) - 20, 0, 255);
                // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                // Since noisy is at most 255, the result can't exceed alpha.
                return uint8_t((noisy * alpha + 127) / 255);
            };
            // Braces evaluate left to right, so the three channels draw from the generator in a
            // fixed order; ordinary call arguments would not promise that.
            texture->setTexel(x, y, { channel(1), channel(2), channel(3), uint8_t(alpha) });
        }
    }
    return texture;
}

Ref<metal::Texture> solidTexture(size_t width, size_t height, metal::Texture::Texel texel)
{
    auto texture = makeTexture(width, height);
    texture->fill(texel);
    return texture;
}

RunResult runKernel(const std::string& name, const std::vector<Ref<metal::Texture>>& inputs,
    const std::vector<Bytes>& buffers, size_t outputWidth, size_t outputHeight)
{
    gpu::kernels::installShaderLibrary();
    auto device = metal::Device::systemDefault();
    auto library = device->makeDefaultLibrary();
    if (!library.hasValue())
        return { metal::CommandBufferStatus::Error, library.error().toString(), nullptr };
    auto function = library.value()->makeFunction(name);
    if (!function.hasValue())
        return { metal::CommandBufferStatus::Error, function.error().toString(), nullptr };
    auto pipeline = device->makeComputePipelineState(*function.value());
    if (!pipeline.hasValue())
        return { metal::CommandBufferStatus::Error, pipeline.error().toString(), nullptr };
    auto output = makeTexture(outputWidth, outputHeight);
    auto queue = device->makeCommandQueue();
    auto commandBuffer = queue->makeCommandBuffer();
    auto encoder = commandBuffer->makeComputeCommandEncoder();
    encoder->setComputePipelineState(pipeline.value());
    encoder->setTexture(output, 0);
    for (size_t i = 0; i < inputs.size(); ++i)
        encoder->setTexture(inputs[i], i + 1);
    for (size_t i = 0; i < buffers.size(); ++i)
        encoder->setBytes(buffers[i].data(), buffers[i].size(), i);
    // Rounds up so that partial groups are dispatched too: an output of 54 x 19 gets 4 x 2 groups,
    // which reach past its right and bottom edges.
    encoder->dispatchThreadgroups({ (outputWidth + 15) / 16, (outputHeight + 15) / 16, 1 }, { 16, 16, 1 });
    encoder->endEncoding();
    commandBuffer->commit();
    // The status and the output's texels are only final once the buffer has completed.
    commandBuffer->waitUntilCompleted();
    return { commandBuffer->status(), commandBuffer->failureDescription(), output };
}

RunResult runKernel(
    const std::string& name, const std::vector<Ref<metal::Texture>>& inputs, const std::vector<Bytes>& buffers)
{
    // at() throws on an empty input list, so a kernel without inputs needs the overload that takes
    // a size.
    return runKernel(name, inputs, buffers, inputs.at(0)->width(), inputs.at(0)->height());
}

Bytes sepiaMatrix()
{
    gpu::kernels::Matrix4x4 m {};
    m.columns[0] = { 0.3588f, 0.7044f, 0.1368f, 0 };
    m.columns[1] = { 0.2990f, 0.5870f, 0.1140f, 0 };
    m.columns[2] = { 0.2392f, 0.4696f, 0.0912f, 0 };
    // Alpha maps only to itself and feeds no colour, whichever way round the matrix is multiplied.
    m.columns[3] = { 0, 0, 0, 1 };
    return bytesOf(m);
}

} // namespace kernel_test
