#pragma once

#include <cstddef>

#include "platform/metal/PixelFormat.h"

namespace metal {

// What Device::makeTexture makes. Storage is always memory the CPU can read back.
struct TextureDescriptor {
    PixelFormat pixelFormat { PixelFormat::RGBA8Unorm };
    size_t width { 0 };
    size_t height { 0 };
    TextureUsage usage { TextureUsage::ShaderRead };

    static TextureDescriptor texture2D(
        PixelFormat format, size_t width, size_t height, TextureUsage usage = TextureUsage::ShaderRead)
    {
        return { format, width, height, usage };
    }
};

} // namespace metal
