#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/Ref.h"
#include "platform/metal/KernelArgs.h"
#include "platform/metal/KernelInfo.h"
#include "platform/metal/Library.h"
#include "platform/metal/Texture.h"
#include "tests/support/ChannelDifference.h"

namespace metal_test {

inline Ref<metal::Texture> makeTexture(size_t width, size_t height,
    metal::TextureUsage usage = metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite)
{
    return metal::Texture::create(
        metal::TextureDescriptor::texture2D(metal::PixelFormat::RGBA8Unorm, width, height, usage));
}

// Valid premultiplied texels with varied alpha, the same for the same seed.
inline Ref<metal::Texture> patternTexture(size_t width, size_t height, uint32_t seed)
{
    auto texture = makeTexture(width, height);
    uint32_t state = seed * 747796405u + 2891336453u;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            auto alpha = uint8_t(x % 5 == 0 ? 255 : (state >> 24));
            auto channel = [&](int shift) { return uint8_t(((state >> shift) & 0xff) * alpha / 255); };
            texture->setTexel(x, y, { channel(0), channel(8), channel(16), alpha });
        }
    }
    return texture;
}

// The largest difference of any channel of any texel; 256 for textures of different sizes.
inline int maxDifference(const metal::Texture& a, const metal::Texture& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return 256;
    return testing_support::largestChannelDifference(
        a.width(), a.height(), [&](size_t x, size_t y) { return a.texel(x, y); },
        [&](size_t x, size_t y) { return b.texel(x, y); });
}

// Test kernels: "coordinatesKernel" writes (x, y, buffer 0's first byte, 255) into each texel it is given;
// "countKernel" adds one to the red byte of each texel it is given (so a texel run twice shows 2);
// "copyKernel" copies texture 1.
void coordinatesKernel(const metal::KernelArgs&, metal::GridRegion);
void countKernel(const metal::KernelArgs&, metal::GridRegion);
void copyKernel(const metal::KernelArgs&, metal::GridRegion);
Ref<metal::Library> testLibrary();

} // namespace metal_test
