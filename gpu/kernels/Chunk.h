#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>

#include "gpu/kernels/KernelSupport.h"

namespace gpu::kernels {

// Texels per chunk of the optimised forms: every inner loop has this fixed length, so the compiler turns it
// into vector code without a scalar tail.
constexpr uint32_t kChunk = 16;

struct Chunk {
    float r[kChunk];
    float g[kChunk];
    float b[kChunk];
    float a[kChunk];

    [[gnu::always_inline]] Rgba at(uint32_t i) const { return { r[i], g[i], b[i], a[i] }; }
    [[gnu::always_inline]] void set(uint32_t i, const Rgba& c)
    {
        r[i] = c.r;
        g[i] = c.g;
        b[i] = c.b;
        a[i] = c.a;
    }
};

// Texels are handled as 32-bit words (little-endian: the first byte is the lowest), so that splitting them into
// channel planes and joining them again are shifts and masks on whole words, which vectorise well.

// Loads `count` texels (the rest of the chunk is transparent) as straight colours.
[[gnu::always_inline]] inline void loadChunk(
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

// Stores the first `count` straight colours of the chunk premultiplied.
[[gnu::always_inline]] inline void storeChunk(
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

// A shade that maps each colour component on its own, the same way wherever the texel is, and keeps alpha:
// it says so with `static constexpr bool kPerChannel = true`.
template<typename Shade>
concept PerChannelShade = requires
{
    {
        Shade::kPerChannel
        } -> std::convertible_to<bool>;
}
&&Shade::kPerChannel;

// What each byte of an opaque texel's channels becomes under a per-channel shade.
struct ChannelTables {
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
};

// The byte storeChunk writes for a component of an opaque texel.
[[gnu::always_inline]] inline uint8_t opaqueByte(float unit)
{
    float v = unit * 255.f;
    v = v > 0.f ? v : 0.f;
    v = v < 255.f ? v : 255.f;
    return uint8_t(int(v + 0.5f));
}

// Fills the tables through the shade itself, with loadChunk's arithmetic for opaque texels, so an opaque
// texel looked up gets the bytes the float path would give it. False when the shade changes alpha.
template<typename Shade> bool makeChannelTables(const Shade& shade, ChannelTables& tables)
{
    constexpr float inverse = 1.f / 255.f;
    for (int v = 0; v < 256; ++v) {
        float unit = float(v) * inverse;
        Rgba c = shade(Rgba { unit, unit, unit, 1.f }, 0, 0);
        if (c.a != 1.f)
            return false;
        tables.red[v] = opaqueByte(c.r);
        tables.green[v] = opaqueByte(c.g);
        tables.blue[v] = opaqueByte(c.b);
    }
    return true;
}

// Opaque texels through the tables: three byte look-ups per texel, no conversions, no alpha work. Texels are
// read and written as whole words.
[[gnu::always_inline]] inline void mapOpaqueTexels(const uint8_t* __restrict src, uint32_t count, Layout inLayout,
    Layout outLayout, const ChannelTables& tables, uint8_t* __restrict dst)
{
    const uint32_t inRed = uint32_t(inLayout.red) * 8, inBlue = uint32_t(inLayout.blue) * 8;
    const uint32_t outRed = uint32_t(outLayout.red) * 8, outBlue = uint32_t(outLayout.blue) * 8;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t texel;
        std::memcpy(&texel, src + size_t(i) * 4, 4);
        uint32_t mapped = uint32_t(tables.red[(texel >> inRed) & 0xff]) << outRed
            | uint32_t(tables.green[(texel >> 8) & 0xff]) << 8
            | uint32_t(tables.blue[(texel >> inBlue) & 0xff]) << outBlue | 0xff000000u;
        std::memcpy(dst + size_t(i) * 4, &mapped, 4);
    }
}

// True when the `count` texels all have alpha 255.
[[gnu::always_inline]] inline bool allOpaque(const uint8_t* texels, uint32_t count)
{
    uint8_t alpha = 0xff;
    for (uint32_t i = 0; i < count; ++i)
        alpha &= texels[size_t(i) * 4 + 3];
    return alpha == 0xff;
}

// The optimised form of runPointwiseReference: the same arithmetic, sixteen texels at a time in planes.
// Within one texel of the reference (the two forms unpremultiply in a different order).
template<typename Shade>
[[gnu::always_inline]] inline void runPointwiseChunked(const KernelArgs& args, GridRegion region, Shade shade)
{
    const Texture& in = args.input(1);
    Texture& out = args.output();
    if (in.width() < region.x1 || in.height() < region.y1) {
        // An input smaller than the output only happens through a caller's mistake; keep the exact edge rules.
        runPointwiseReference(args, region, shade);
        return;
    }
    Layout inLayout = layoutOf(in);
    Layout outLayout = layoutOf(out);
    ChannelTables tables;
    bool useTables = false;
    if constexpr (PerChannelShade<Shade>)
        useTables = makeChannelTables(shade, tables);
    Chunk chunk;
    for (uint32_t y = region.y0; y < region.y1; ++y) {
        const uint8_t* src = in.row(y);
        uint8_t* dst = out.row(y);
        for (uint32_t x0 = region.x0; x0 < region.x1; x0 += kChunk) {
            uint32_t count = std::min(kChunk, region.x1 - x0);
            // The pass streams through memory: asking for texels a few chunks ahead hides most of the wait.
            __builtin_prefetch(src + size_t(x0) * 4 + 1024);
            if (useTables && allOpaque(src + size_t(x0) * 4, count)) {
                mapOpaqueTexels(src + size_t(x0) * 4, count, inLayout, outLayout, tables, dst + size_t(x0) * 4);
                continue;
            }
            loadChunk(src + size_t(x0) * 4, count, inLayout, chunk);
            for (uint32_t i = 0; i < kChunk; ++i) {
                chunk.set(i, shade(chunk.at(i), x0 + i, y));
            }
            storeChunk(chunk, count, outLayout, dst + size_t(x0) * 4);
        }
    }
}

} // namespace gpu::kernels
