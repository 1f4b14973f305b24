#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Image.h"

namespace testing_support {

// A picture whose every pixel differs from its neighbours, partly transparent, so any resampling slip shows.
inline Ref<gfx::Image> noisyPicture(gfx::IntSize size, std::uint32_t seed)
{
    std::vector<std::uint8_t> rgba;
    std::uint32_t state = seed;
    for (int i = 0; i < size.width * size.height; ++i) {
        state = state * 1664525u + 1013904223u;
        std::uint8_t alpha = (state >> 24) < 64 ? std::uint8_t(state >> 24) : 255;
        rgba.insert(
            rgba.end(), { std::uint8_t(state >> 8), std::uint8_t(state >> 13), std::uint8_t(state >> 18), alpha });
    }
    return gfx::Image::fromRGBA(rgba.data(), size, std::size_t(size.width) * 4, gfx::AlphaFormat::Straight)
        .valueOrFixme();
}

} // namespace testing_support
