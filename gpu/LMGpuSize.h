#pragma once

#include <cstdint>

// A width and height handed to a kernel as two 32-bit floats (8 bytes): relative factors for the resize
// filter, a pixel size for the polar pixellate filter.
struct LMGpuSize {
    float width { 0 };
    float height { 0 };

    friend bool operator==(const LMGpuSize&, const LMGpuSize&) = default;
};
static_assert(sizeof(LMGpuSize) == 8);

// A frame size in pixels (the video writer's frames).
struct LMGpuIntSize {
    std::int64_t width { 0 };
    std::int64_t height { 0 };

    friend bool operator==(const LMGpuIntSize&, const LMGpuIntSize&) = default;
};
