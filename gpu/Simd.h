#pragma once

// The small float vectors and matrices that filters hand to kernels, laid out as the shader library reads
// them: a three-lane vector takes 16 bytes (its fourth lane carries nothing) and matrices are columns.
namespace gpu {

struct Float4 {
    float x { 0 };
    float y { 0 };
    float z { 0 };
    float w { 0 };

    friend bool operator==(const Float4&, const Float4&) = default;
};
static_assert(sizeof(Float4) == 16);

struct alignas(16) Float3 {
    float x { 0 };
    float y { 0 };
    float z { 0 };
    // Carries nothing, but is always zero so no stray bytes reach a kernel.
    float unused { 0 };

    constexpr Float3() = default;
    constexpr Float3(float red, float green, float blue)
        : x(red)
        , y(green)
        , z(blue)
    {
    }

    constexpr float red() const { return x; }
    constexpr float green() const { return y; }
    constexpr float blue() const { return z; }

    friend bool operator==(const Float3& a, const Float3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};
static_assert(sizeof(Float3) == 16);

// Three columns of three floats, each column padded to 16 bytes: 48 bytes.
struct Float3x3 {
    Float3 columns[3];

    friend bool operator==(const Float3x3& a, const Float3x3& b)
    {
        return a.columns[0] == b.columns[0] && a.columns[1] == b.columns[1] && a.columns[2] == b.columns[2];
    }
};
static_assert(sizeof(Float3x3) == 48);

// Four columns of four floats: 64 bytes.
struct Float4x4 {
    Float4 columns[4];

    friend bool operator==(const Float4x4&, const Float4x4&) = default;
};
static_assert(sizeof(Float4x4) == 64);

// The colour presets as vectors, for the parameters that take a vector rather than an LMGpuColor.
namespace colors4 {
    inline constexpr Float4 kBlack { 0, 0, 0, 1 };
    inline constexpr Float4 kWhite { 1, 1, 1, 1 };
    inline constexpr Float4 kRed { 1, 0, 0, 1 };
    inline constexpr Float4 kGreen { 0, 1, 0, 1 };
    inline constexpr Float4 kBlue { 0, 0, 1, 1 };
    inline constexpr Float4 kClear { 0, 0, 0, 0 };
}

namespace colors3 {
    inline constexpr Float3 kBlack { 0, 0, 0 };
    inline constexpr Float3 kWhite { 1, 1, 1 };
    inline constexpr Float3 kRed { 1, 0, 0 };
    inline constexpr Float3 kGreen { 0, 1, 0 };
    inline constexpr Float3 kBlue { 0, 0, 1 };
}

} // namespace gpu
