#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace gfx::detail {

// A whole number of `count` bytes at `at`, most significant first (PNG, JPEG) or last (GIF, WebP).
inline std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

inline std::uint32_t littleEndian(std::span<const std::uint8_t> bytes, size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[at + size_t(i)];
    return value;
}

// The most data a picture of a declared size can need in its format: what encoders write for the hardest content
// (noise at full quality), with room to spare. More than that is no picture of that size, however the file ends.
struct PictureNeed {
    std::uintmax_t bytes { 0 };
    // For messages: "a PNG of 40 x 30 pixels".
    std::string what;
};

// The IDAT data of the PNG whose first bytes (its IHDR among them) are `head`: its rows as filtered, with their
// depth, channels and interlacing, through deflate at its worst.
PictureNeed pngNeed(std::span<const std::uint8_t> head);

// The entropy-coded data of the JPEG whose frame header is `segment` (from its length on): its 8x8 blocks of each
// component, as its sampling makes them.
PictureNeed jpegNeed(std::span<const std::uint8_t> segment);

// The LZW data of one GIF frame of `width` x `height`, sub-block lengths included.
PictureNeed gifFrameNeed(std::uint32_t width, std::uint32_t height);

// What the first bytes of a WebP declare: whether it is animated, and what its still picture's data (its VP8,
// VP8L and ALPH chunks) can need; nothing when they declare no size.
struct WebpCanvas {
    bool animated { false };
    PictureNeed need;
};
WebpCanvas webpCanvas(std::span<const std::uint8_t> head);

// One ANMF chunk of an animated WebP, of a frame of `width` x `height`.
PictureNeed webpFrameNeed(std::uint32_t width, std::uint32_t height);

} // namespace gfx::detail
