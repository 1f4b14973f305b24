// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include "gpu/kernels/PaddedRow.h"

namespace gpu::kernels {

VANTOR_KERNEL_CLONES void PaddedRow::load(const Texture& texture, long y, size_t padding)
{
    y = std::clamp<long>(y, 0, long(texture.height()) - 1);
    if (m_texture == &texture && m_row == y && m_padding == padding)
        return;
    m_texture = &texture;
    m_row = y;
    m_padding = padding;
    size_t width = texture.width();
    size_t length = width + 2 * padding;
    for (auto& plane : m_premultiplied)
        plane.resize(length);
    for (auto& plane : m_straight)
        plane.resize(length);
    m_luminance.resize(length);
    Layout layout = layoutOf(texture);
    const uint8_t* src = texture.row(size_t(y));
    for (size_t i = 0; i < length; ++i) {
        size_t x = i < padding ? 0 : std::min(i - padding, width - 1);
        const uint8_t* texel = src + x * 4;
        float a = float(texel[3]);
        float r = float(texel[layout.red]);
        float g = float(texel[1]);
        float b = float(texel[layout.blue]);
        constexpr float k = 1.f / 255.f;
        float inverse = 1.f / (a > 0.5f ? a : 0.5f);
        m_premultiplied[0][i] = r * k;
        m_premultiplied[1][i] = g * k;
        m_premultiplied[2][i] = b * k;
        m_premultiplied[3][i] = a * k;
        m_straight[0][i] = r * inverse;
        m_straight[1][i] = g * inverse;
        m_straight[2][i] = b * inverse;
        m_luminance[i] = gpu::kernels::luminance(r * inverse, g * inverse, b * inverse);
    }
}

} // namespace gpu::kernels
