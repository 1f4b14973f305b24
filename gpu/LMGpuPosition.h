#pragma once

// A point handed to a kernel as two 32-bit floats (8 bytes); the stylise filters read centres as fractions
// of the picture.
struct LMGpuPosition {
    float x { 0 };
    float y { 0 };

    friend bool operator==(const LMGpuPosition&, const LMGpuPosition&) = default;
};
static_assert(sizeof(LMGpuPosition) == 8);
