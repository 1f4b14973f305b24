/*
 * Defines a colour whose memory layout matches what kernels read, with a few ready-made constants.
 */
#pragma once

// A straight RGBA colour handed to a kernel as four 32-bit floats (16 bytes).
struct LMGpuColor {
    float red { 0 };
    float green { 0 };
    float blue { 0 };
    float alpha { 0 };

    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const LMGpuColor kBlack;
    static const LMGpuColor kWhite;
    static const LMGpuColor kRed;
    static const LMGpuColor kGreen;
    static const LMGpuColor kBlue;
    static const LMGpuColor kClear;

    friend bool operator==(const LMGpuColor&, const LMGpuColor&) = default;
};
// Stops the build if a new field or padding would change the layout.
static_assert(sizeof(LMGpuColor) == 16);

inline constexpr LMGpuColor LMGpuColor::kBlack { 0, 0, 0, 1 };
inline constexpr LMGpuColor LMGpuColor::kWhite { 1, 1, 1, 1 };
inline constexpr LMGpuColor LMGpuColor::kRed { 1, 0, 0, 1 };
inline constexpr LMGpuColor LMGpuColor::kGreen { 0, 1, 0, 1 };
inline constexpr LMGpuColor LMGpuColor::kBlue { 0, 0, 1, 1 };
inline constexpr LMGpuColor LMGpuColor::kClear { 0, 0, 0, 0 };
