// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include "gpu/kernels/KernelSupport.h"

namespace gpu::kernels {

Rgba samplePremultiplied(const Texture& texture, float x, float y, Edge edge, Layout layout)
{
    float fx = x - 0.5f;
    float fy = y - 0.5f;
    if (!(std::isfinite(fx) && std::isfinite(fy)))
        return { 0, 0, 0, 0 };
    long width = long(texture.width());
    long height = long(texture.height());
    if (edge == Edge::Transparent && (x < 0.f || y < 0.f || x > float(width) || y > float(height)))
        return { 0, 0, 0, 0 };
    float floorX = std::floor(fx);
    float floorY = std::floor(fy);
    long x0 = long(floorX);
    long y0 = long(floorY);
    float tx = fx - floorX;
    float ty = fy - floorY;
    auto fetch = [&](long sx, long sy) { return loadPremultipliedClamped(texture, sx, sy, layout); };
    Rgba c00 = fetch(x0, y0);
    Rgba c10 = fetch(x0 + 1, y0);
    Rgba c01 = fetch(x0, y0 + 1);
    Rgba c11 = fetch(x0 + 1, y0 + 1);
    Rgba top = mix(c00, c10, tx);
    Rgba bottom = mix(c01, c11, tx);
    return mix(top, bottom, ty);
}

// Texels are handled as 32-bit words (little-endian: the first byte is the lowest), so that splitting them into
// channel planes and joining them again are shifts and masks on whole words, which vectorise well. Both run in
// an AVX2 form on processors that have it.
__attribute__((target_clones("avx2", "default"))) void loadChunk(
    const uint8_t* __restrict texels, uint32_t count, Layout layout, Chunk& __restrict chunk)
{
    // Whole chunks are read in place; copying them first would stall every read on the copy's stores.
    uint32_t padded[kChunk];
    const uint8_t* __restrict source = texels;
    if (count < kChunk) {
        std::memset(padded, 0, sizeof(padded));
        std::memcpy(padded, texels, size_t(count) * 4);
        source = reinterpret_cast<const uint8_t*>(padded);
    }
    auto word = [source](uint32_t i) {
        uint32_t value;
        std::memcpy(&value, source + i * 4, 4);
        return value;
    };
    uint32_t redShift = uint32_t(layout.red) * 8;
    uint32_t blueShift = uint32_t(layout.blue) * 8;
    uint32_t alphaAll = 0xff;
    for (uint32_t i = 0; i < kChunk; ++i)
        alphaAll &= word(i) >> 24;
    if (alphaAll == 0xff) {
        // Opaque texels (most of a photo): the reciprocal of alpha is the constant 1 / 255, exactly the
        // value the general path computes for them.
        constexpr float inverse = 1.f / 255.f;
        for (uint32_t i = 0; i < kChunk; ++i) {
            uint32_t texel = word(i);
            chunk.r[i] = float(int((texel >> redShift) & 0xff)) * inverse;
            chunk.g[i] = float(int((texel >> 8) & 0xff)) * inverse;
            chunk.b[i] = float(int((texel >> blueShift) & 0xff)) * inverse;
            chunk.a[i] = 1.f;
        }
        return;
    }
    for (uint32_t i = 0; i < kChunk; ++i) {
        uint32_t texel = word(i);
        float a = float(int(texel >> 24));
        // A transparent texel has zero colour, so any non-zero stand-in for its alpha gives transparent black.
        float inverse = 1.f / (a > 0.5f ? a : 0.5f);
        chunk.r[i] = float(int((texel >> redShift) & 0xff)) * inverse;
        chunk.g[i] = float(int((texel >> 8) & 0xff)) * inverse;
        chunk.b[i] = float(int((texel >> blueShift) & 0xff)) * inverse;
        chunk.a[i] = a * (1.f / 255.f);
    }
}

__attribute__((target_clones("avx2", "default"))) void storeChunk(
    const Chunk& __restrict chunk, uint32_t count, Layout layout, uint8_t* __restrict texels)
{
    uint32_t words[kChunk];
    uint32_t redShift = uint32_t(layout.red) * 8;
    uint32_t blueShift = uint32_t(layout.blue) * 8;
    // Opaque when every alpha is exactly 1: compared as bit patterns, an integer reduction that vectorises.
    uint32_t alphaBits[kChunk];
    std::memcpy(alphaBits, chunk.a, sizeof(alphaBits));
    uint32_t notOpaque = 0;
    for (uint32_t i = 0; i < kChunk; ++i)
        notOpaque |= alphaBits[i] ^ 0x3f800000u;
    if (!notOpaque) {
        for (uint32_t i = 0; i < kChunk; ++i) {
            float r = chunk.r[i] * 255.f;
            float g = chunk.g[i] * 255.f;
            float b = chunk.b[i] * 255.f;
            r = r > 0.f ? r : 0.f;
            g = g > 0.f ? g : 0.f;
            b = b > 0.f ? b : 0.f;
            r = r < 255.f ? r : 255.f;
            g = g < 255.f ? g : 255.f;
            b = b < 255.f ? b : 255.f;
            words[i] = uint32_t(int(r + 0.5f)) << redShift | uint32_t(int(g + 0.5f)) << 8
                | uint32_t(int(b + 0.5f)) << blueShift | 0xff000000u;
        }
    } else {
        for (uint32_t i = 0; i < kChunk; ++i) {
            // Clamping the premultiplied value to [0, alpha] is clamping the colour to [0, 1] first. Every
            // clamp is written value-first (v > lo ? v : lo), the form the compiler turns into vector code.
            float alpha = chunk.a[i] * 255.f;
            alpha = alpha > 0.f ? alpha : 0.f;
            alpha = alpha < 255.f ? alpha : 255.f;
            float r = chunk.r[i] * alpha;
            float g = chunk.g[i] * alpha;
            float b = chunk.b[i] * alpha;
            r = r > 0.f ? r : 0.f;
            g = g > 0.f ? g : 0.f;
            b = b > 0.f ? b : 0.f;
            r = r < alpha ? r : alpha;
            g = g < alpha ? g : alpha;
            b = b < alpha ? b : alpha;
            words[i] = uint32_t(int(r + 0.5f)) << redShift | uint32_t(int(g + 0.5f)) << 8
                | uint32_t(int(b + 0.5f)) << blueShift | uint32_t(int(alpha + 0.5f)) << 24;
        }
    }
    // A copy of constant length becomes plain vector stores; only a row's last chunk takes the general copy.
    if (count == kChunk)
        std::memcpy(texels, words, sizeof(words));
    else
        std::memcpy(texels, words, size_t(count) * 4);
}

void PaddedRow::load(const Texture& texture, long y, size_t padding)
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

InputReader::InputReader(const Texture& input, const Texture& output)
    : m_input(&input)
    , m_layout(layoutOf(input))
    , m_sameSize(input.width() == output.width() && input.height() == output.height())
    , m_scaleX(float(input.width()) / float(output.width()))
    , m_scaleY(float(input.height()) / float(output.height()))
{
}

Rgba InputReader::straightAt(uint32_t x, uint32_t y) const
{
    if (m_sameSize)
        return loadStraight(m_input->row(y) + size_t(x) * 4, m_layout);
    Rgba p = samplePremultiplied(
        *m_input, (float(x) + 0.5f) * m_scaleX, (float(y) + 0.5f) * m_scaleY, Edge::Clamp, m_layout);
    return straight(p);
}

void InputReader::loadChunkAt(uint32_t x, uint32_t y, uint32_t count, Chunk& chunk) const
{
    if (m_sameSize) {
        loadChunk(m_input->row(y) + size_t(x) * 4, count, m_layout, chunk);
        return;
    }
    for (uint32_t i = 0; i < kChunk; ++i) {
        Rgba c = i < count ? straightAt(x + i, y) : Rgba { 0, 0, 0, 0 };
        chunk.r[i] = c.r;
        chunk.g[i] = c.g;
        chunk.b[i] = c.b;
        chunk.a[i] = c.a;
    }
}

} // namespace gpu::kernels
