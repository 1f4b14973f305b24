#pragma once

#include <vector>

#include "gpu/kernels/KernelSupport.h"

namespace gpu::kernels {

// One row of a texture as float planes, premultiplied and straight, with the border texels repeated
// `padding` times at each end: neighbourhood loops then read x + offset (|offset| <= padding) without
// clamping, in loops the compiler vectorises. Index 0 of each plane is texel -padding.
class PaddedRow {
public:
    // Loads row `y` (clamped to the texture) unless it is the row already held with this padding.
    void load(const Texture&, long y, size_t padding);

    size_t padding() const { return m_padding; }
    // Planes of texel x at p[x + padding()].
    const float* premultiplied(int channel) const { return m_premultiplied[channel].data(); }
    const float* straight(int channel) const { return m_straight[channel].data(); }
    const float* luminance() const { return m_luminance.data(); }

private:
    const Texture* m_texture { nullptr };
    long m_row { -1 };
    size_t m_padding { 0 };
    std::vector<float> m_premultiplied[4];
    std::vector<float> m_straight[3];
    std::vector<float> m_luminance;
};

} // namespace gpu::kernels
