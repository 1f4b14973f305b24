#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/metal/KernelArgs.h"
#include "platform/metal/KernelInfo.h"
#include "platform/metal/Texture.h"

// Helpers shared by the kernels of the shader library. Textures hold premultiplied 8-bit texels; kernels
// do their colour arithmetic on straight colours (components 0..1) and store premultiplied results.

// Marks the entry of an optimised kernel: it is compiled twice, for AVX2 and for the baseline, and the
// processor picks one when the program loads. The helpers it calls are forced inline so that they are
// compiled with it. Not under ThreadSanitizer: the picking code runs while the program is being loaded, before
// the sanitizer's runtime is ready, and its instrumented entry crashes there.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VANTOR_KERNEL_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VANTOR_KERNEL_CLONES
#endif

namespace gpu::kernels {

using metal::GridRegion;
using metal::KernelArgs;
using metal::Texture;

struct Rgba {
    float r;
    float g;
    float b;
    float a;
};

// Rec. 709 luma weights, the ones every luminance-based kernel uses.
constexpr float kLumaR = 0.2125f;
constexpr float kLumaG = 0.7154f;
constexpr float kLumaB = 0.0721f;

inline float luminance(float r, float g, float b)
{
    return r * kLumaR + g * kLumaG + b * kLumaB;
}
inline float luminance(const Rgba& c)
{
    return luminance(c.r, c.g, c.b);
}
inline float clamp01(float v)
{
    return v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
}
inline float mix(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    return { mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t) };
}
inline float smoothstep(float edge0, float edge1, float x)
{
    if (edge1 == edge0)
        return x < edge0 ? 0.f : 1.f;
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.f - 2.f * t);
}

// Byte offsets of red and blue in a texel of the texture's format (green and alpha never move).
struct Layout {
    int red;
    int blue;
};
inline Layout layoutOf(const Texture& texture)
{
    return texture.pixelFormat() == metal::PixelFormat::BGRA8Unorm ? Layout { 2, 0 } : Layout { 0, 2 };
}

// What a one-input kernel reads (texture 1) and writes (the output), with their layouts; kernels bind it by
// name: `auto [in, out, inLayout, outLayout] = oneToOne(args);`.
struct OneToOne {
    const Texture& in;
    Texture& out;
    Layout inLayout;
    Layout outLayout;
};
inline OneToOne oneToOne(const KernelArgs& args)
{
    const Texture& in = args.input(1);
    Texture& out = args.output();
    return { in, out, layoutOf(in), layoutOf(out) };
}

// Straight colour of a stored premultiplied texel; a fully transparent texel reads as transparent black.
inline Rgba loadStraight(const uint8_t* texel, Layout layout)
{
    float a = float(texel[3]);
    if (a <= 0.f)
        return { 0.f, 0.f, 0.f, 0.f };
    // The same arithmetic as loadChunk (one reciprocal, then products), so that kernels with steps
    // (posterize, thresholds) step at the same texels in both forms.
    float inverse = 1.f / a;
    return { float(texel[layout.red]) * inverse, float(texel[1]) * inverse, float(texel[layout.blue]) * inverse,
        a * (1.f / 255.f) };
}

inline uint8_t toByte(float unit)
{
    return uint8_t(int(clamp01(unit) * 255.f + 0.5f));
}

// Stores a straight colour premultiplied, clamping every component to 0..1.
inline void storeStraight(uint8_t* texel, const Rgba& c, Layout layout)
{
    float a = clamp01(c.a);
    texel[layout.red] = toByte(clamp01(c.r) * a);
    texel[1] = toByte(clamp01(c.g) * a);
    texel[layout.blue] = toByte(clamp01(c.b) * a);
    texel[3] = toByte(a);
}

// Stores a premultiplied colour, keeping each colour component within alpha.
inline void storePremultiplied(uint8_t* texel, const Rgba& c, Layout layout)
{
    float a = clamp01(c.a);
    texel[layout.red] = toByte(std::min(c.r, a));
    texel[1] = toByte(std::min(c.g, a));
    texel[layout.blue] = toByte(std::min(c.b, a));
    texel[3] = toByte(a);
}

inline Rgba premultiplied(const Rgba& c)
{
    float a = clamp01(c.a);
    return { clamp01(c.r) * a, clamp01(c.g) * a, clamp01(c.b) * a, a };
}
inline Rgba straight(const Rgba& p)
{
    if (p.a <= 0.f)
        return { 0.f, 0.f, 0.f, 0.f };
    return { p.r / p.a, p.g / p.a, p.b / p.a, p.a };
}

// Premultiplied components 0..1 of the texel at (x, y), clamped to the texture's edge.
inline Rgba loadPremultipliedClamped(const Texture& texture, long x, long y, Layout layout)
{
    x = std::clamp<long>(x, 0, long(texture.width()) - 1);
    y = std::clamp<long>(y, 0, long(texture.height()) - 1);
    const uint8_t* p = texture.row(size_t(y)) + size_t(x) * 4;
    constexpr float k = 1.f / 255.f;
    return { p[layout.red] * k, p[1] * k, p[layout.blue] * k, p[3] * k };
}

// Straight colour of the texel at (x, y), clamped to the texture's edge.
inline Rgba loadStraightClamped(const Texture& texture, long x, long y, Layout layout)
{
    x = std::clamp<long>(x, 0, long(texture.width()) - 1);
    y = std::clamp<long>(y, 0, long(texture.height()) - 1);
    return loadStraight(texture.row(size_t(y)) + size_t(x) * 4, layout);
}

enum class Edge {
    // Coordinates outside repeat the border texels.
    Clamp,
    // Positions outside the picture read as transparent black; inside it, border texels repeat, so the
    // picture's own edge stays sharp.
    Transparent,
};

// Bilinear sample at a position in texel units (texel centres at .5), premultiplied, so colours of
// transparent texels do not bleed into their neighbours.
Rgba samplePremultiplied(const Texture&, float x, float y, Edge, Layout);

// Stores body(x, y) -> Rgba for every texel of the region into output 0, through Store (storeStraight or
// storePremultiplied). A template argument, so the store inlines into the row loop.
template<auto Store, typename Body> void storeEachTexel(const KernelArgs& args, GridRegion region, Body body)
{
    Texture& out = args.output();
    Layout outLayout = layoutOf(out);
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        uint8_t* dst = out.row(y);
        for (uint32_t x = region.x0; x < region.x1; ++x)
            Store(dst + size_t(x) * 4, body(x, y), outLayout);
    }
}

// Runs shade(Rgba straight, x, y) -> Rgba straight over the region, one texel at a time: the reference
// form of a one-input colour kernel (input 1, output 0).
template<typename Shade> void runPointwiseReference(const KernelArgs& args, GridRegion region, Shade shade)
{
    auto [in, out, inLayout, outLayout] = oneToOne(args);
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        const uint8_t* src = in.row(std::min<size_t>(y, in.height() - 1));
        uint8_t* dst = out.row(y);
        for (uint32_t x = region.x0; x < region.x1; ++x) {
            Rgba c = loadStraight(src + std::min<size_t>(x, in.width() - 1) * 4, inLayout);
            storeStraight(dst + size_t(x) * 4, shade(c, x, y), outLayout);
        }
    }
}

} // namespace gpu::kernels
