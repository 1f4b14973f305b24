#pragma once

// A camera-sized photo stand-in: a red ramp across, a green ramp down and a blue pattern, opaque. Benchmarks
// that decode, crop or pick a photo use the same one so their figures compare.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/Image.h"

namespace benchsupport {

inline Ref<gfx::Image> gradientPhoto(int width, int height)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = std::uint8_t((x ^ y) & 255);
            p[3] = 255;
        }
    }
    return gfx::Image::fromRGBA(pixels.data(), { width, height }, std::size_t(width) * 4, gfx::AlphaFormat::Straight)
        .value();
}

} // namespace benchsupport
