#pragma once

// A rectangle handed to a kernel as four 32-bit floats (16 bytes), as fractions of the picture where the
// filter says so (the crop filter).
struct LMGpuRect {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };

    friend bool operator==(const LMGpuRect&, const LMGpuRect&) = default;
};
static_assert(sizeof(LMGpuRect) == 16);
