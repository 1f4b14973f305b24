#pragma once

#include <cstddef>
#include <cstdint>

namespace metal {

// Texel layouts a texture can hold. Both are 8 bits per channel, normalised, with premultiplied alpha;
// BGRA8 is the byte order of decoded video frames.
enum class PixelFormat {
    Invalid,
    RGBA8Unorm,
    BGRA8Unorm,
};

constexpr size_t bytesPerPixel(PixelFormat format)
{
    return format == PixelFormat::Invalid ? 0 : 4;
}

// How a texture may be used; combine with |.
enum class TextureUsage : uint8_t {
    Unknown = 0,
    ShaderRead = 1,
    ShaderWrite = 2,
    RenderTarget = 4,
};

constexpr TextureUsage operator|(TextureUsage a, TextureUsage b)
{
    return static_cast<TextureUsage>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr bool hasUsage(TextureUsage set, TextureUsage flag)
{
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}

// A 2-D block of texels (the region of getBytes and replaceRegion).
struct Region {
    size_t x { 0 };
    size_t y { 0 };
    size_t width { 0 };
    size_t height { 0 };

    static constexpr Region make2D(size_t x, size_t y, size_t width, size_t height) { return { x, y, width, height }; }
    bool operator==(const Region&) const = default;
};

// Threads per threadgroup or threadgroups per grid.
struct GridSize {
    size_t width { 1 };
    size_t height { 1 };
    size_t depth { 1 };

    bool operator==(const GridSize&) const = default;
};

// Part of an output texture that one call of a kernel computes: columns [x0, x1), rows [y0, y1).
struct GridRegion {
    uint32_t x0 { 0 };
    uint32_t y0 { 0 };
    uint32_t x1 { 0 };
    uint32_t y1 { 0 };

    bool operator==(const GridRegion&) const = default;
};

} // namespace metal
