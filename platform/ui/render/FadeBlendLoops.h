// The fade blend's loops a vector at a time, written once over `Lanes` (a vector type and the operations that
// differ with its width) and `Shorter` (the loops for stretches shorter than one vector). No #pragma once:
// FadeBlend.cpp includes this once for each instruction set, each time in a namespace of its own and under that
// set's target options, so that each copy is compiled for its set alone.

#include <cstddef>
#include <cstdint>
#include <cstring>

// The loops work a vector at a time and end with one more that overlaps the last: what they write depends only on
// the pictures read, never on the output. Shorter stretches take Shorter's loops.
template<typename Lanes, typename Shorter> struct VectorLoops {
    using Vector = typename Lanes::Vector;
    static constexpr std::size_t kBytes = sizeof(Vector);
    // The same bits as 16-bit and 32-bit lanes, for the arithmetic that reads alike at every width.
    using Words [[gnu::vector_size(kBytes)]] = std::uint16_t;
    using Pixels [[gnu::vector_size(kBytes)]] = std::uint32_t;
    using Octets [[gnu::vector_size(kBytes)]] = std::uint8_t;

    [[gnu::always_inline]] static inline Vector load(const std::uint8_t* at)
    {
        Vector value;
        std::memcpy(&value, at, kBytes);
        return value;
    }
    [[gnu::always_inline]] static inline void store(std::uint8_t* at, Vector value) { std::memcpy(at, &value, kBytes); }
    [[gnu::always_inline]] static inline Vector splat32(std::uint32_t value) { return Vector(Pixels {} + value); }
    [[gnu::always_inline]] static inline Vector add16(Vector a, Vector b) { return Vector(Words(a) + Words(b)); }
    [[gnu::always_inline]] static inline Vector add8(Vector a, Vector b) { return Vector(Octets(a) + Octets(b)); }

    // `step` at each vector's first byte, the last one overlapping the one before where the bytes do not fill it.
    template<typename Step> [[gnu::always_inline]] static inline void eachVector(std::size_t bytes, Step step)
    {
        std::size_t index = 0;
        // Two vectors a turn: the loop's own count and test cost a vector's arithmetic a fifth again.
#pragma GCC unroll 2
        for (; index + kBytes <= bytes; index += kBytes)
            step(index);
        if (index < bytes)
            step(bytes - kBytes);
    }

    // Each byte times an alpha (0-255) over 255, rounded, for bytes held as 16-bit lanes; `by` is the alpha as
    // Lanes::factor gives it.
    [[gnu::always_inline]] static inline Vector scaled(Vector values, Vector by)
    {
        return Lanes::scale(values, by);
    }

    [[gnu::always_inline]] static inline void blend(
        std::uint8_t* out, const std::uint8_t* front, const std::uint8_t* back, std::size_t bytes, unsigned coverage)
    {
        if (bytes < kBytes) {
            Shorter::blend(out, front, back, bytes, coverage);
            return;
        }
        Vector zero {};
        Vector frontBy = Lanes::factor(coverage);
        Vector backBy = Lanes::factor(255 - coverage);
        eachVector(
            bytes, [&](std::size_t index) __attribute__((always_inline)) {
                Vector f = load(front + index);
                Vector b = load(back + index);
                Vector low
                    = add16(scaled(Lanes::unpackLow8(f, zero), frontBy), scaled(Lanes::unpackLow8(b, zero), backBy));
                Vector high
                    = add16(scaled(Lanes::unpackHigh8(f, zero), frontBy), scaled(Lanes::unpackHigh8(b, zero), backBy));
                store(out + index, Lanes::pack16(low, high));
            });
    }

    // out = term + pixels scaled by `by`, `term` being the other picture's one colour already scaled.
    [[gnu::always_inline]] static inline void blendFlat(
        std::uint8_t* out, const std::uint8_t* pixels, std::size_t bytes, unsigned by, std::uint32_t term)
    {
        if (bytes < kBytes) {
            Shorter::blendFlat(out, pixels, bytes, by, term);
            return;
        }
        Vector zero {};
        Vector pixelsBy = Lanes::factor(by);
        // The term's bytes and the scaled ones add up to at most 255 each (their alphas add up to 255): added
        // once packed, a byte at a time.
        Vector terms = splat32(term);
        eachVector(
            bytes, [&](std::size_t index) __attribute__((always_inline)) {
                Vector p = load(pixels + index);
                Vector low = scaled(Lanes::unpackLow8(p, zero), pixelsBy);
                Vector high = scaled(Lanes::unpackHigh8(p, zero), pixelsBy);
                store(out + index, add8(terms, Lanes::pack16(low, high)));
            });
    }

    // `count` pixels all `pixel`; with kWhereDifferent, written only where they are not already: reading is cheaper
    // than writing.
    template<bool kWhereDifferent>
    [[gnu::always_inline]] static inline void fill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
    {
        if (count < kBytes / 4) {
            if constexpr (kWhereDifferent)
                Shorter::refill(out, pixel, count);
            else
                Shorter::fill(out, pixel, count);
            return;
        }
        Vector value = splat32(pixel);
        eachVector(
            count * 4, [&](std::size_t index) __attribute__((always_inline)) {
                if (!kWhereDifferent || !Lanes::equal32(load(out + index), value))
                    store(out + index, value);
            });
    }
    [[gnu::always_inline]] static inline void fill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
    {
        fill<false>(out, pixel, count);
    }
    [[gnu::always_inline]] static inline void refill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
    {
        fill<true>(out, pixel, count);
    }
};
