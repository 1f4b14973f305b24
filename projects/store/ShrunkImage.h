#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"

// An image small enough for a byte budget, with the PNG encoding that proved it.
struct ShrunkImage {
    Ref<gfx::Image> image;
    std::vector<std::uint8_t> png;
};

// The image itself when its PNG encoding is below byteLimit; otherwise redrawn at
// sqrt(byteLimit / encoded bytes) - 0.005 of its size (same scale, transparency kept) and tried again, until
// it is. Partial pixels round up. Nothing when an encoding or a redraw fails. pngOfImage, when given, is the image's
// own encoding, which spares the first round its encoding.
std::optional<ShrunkImage> shrinkImageBelowPngBytes(
    const Ref<gfx::Image>&, std::size_t byteLimit, std::optional<std::vector<std::uint8_t>> pngOfImage = std::nullopt);
