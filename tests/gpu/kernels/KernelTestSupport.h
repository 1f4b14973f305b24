#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gpu/kernels/KernelParameters.h"
#include "platform/base/Ref.h"
#include "platform/metal/CommandBufferStatus.h"
#include "platform/metal/PixelFormat.h"
#include "platform/metal/Texture.h"
#include "tests/platform/metal/MetalTestSupport.h"

namespace kernel_test {

using Bytes = std::vector<uint8_t>;

template<typename T> Bytes bytesOf(const T& value)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}
inline Bytes f(float value)
{
    return bytesOf(value);
}
inline Bytes b(bool value)
{
    return bytesOf(value);
}
inline Bytes i64(int64_t value)
{
    return bytesOf(value);
}
inline Bytes f2(float x, float y)
{
    return bytesOf(gpu::kernels::Float2 { x, y });
}
inline Bytes f4(float x, float y, float z, float w)
{
    return bytesOf(gpu::kernels::Float4 { x, y, z, w });
}
// The sepia tone's colour matrix, written out here rather than taken from the filter under test.
Bytes sepiaMatrix();

// A texture of read-write usage; every texel transparent.
Ref<metal::Texture> makeTexture(size_t width, size_t height, metal::PixelFormat = metal::PixelFormat::RGBA8Unorm);

// A texture of valid premultiplied texels (colour never above alpha): smooth gradients with noise, opaque,
// transparent and half-transparent parts, so that kernels meet every kind of texel.
Ref<metal::Texture> patternTexture(
    size_t width, size_t height, uint32_t seed, metal::PixelFormat = metal::PixelFormat::RGBA8Unorm);

// A texture filled with one texel.
Ref<metal::Texture> solidTexture(size_t width, size_t height, metal::Texture::Texel);

// The largest difference of any channel of any texel, compared in RGBA order.
using metal_test::maxDifference;

struct RunResult {
    metal::CommandBufferStatus status;
    std::string error;
    Ref<metal::Texture> output;
};

// Runs a kernel of the app's shader library the way a filter does: a command buffer with one compute
// encoder, output at texture 0, `inputs` at 1, 2, ..., `buffers` at 0, 1, ..., 16 x 16 threadgroups covering
// the output.
RunResult runKernel(const std::string& name, const std::vector<Ref<metal::Texture>>& inputs,
    const std::vector<Bytes>& buffers, size_t outputWidth, size_t outputHeight);
// The same with an output of the first input's size.
RunResult runKernel(
    const std::string& name, const std::vector<Ref<metal::Texture>>& inputs, const std::vector<Bytes>& buffers);

} // namespace kernel_test
