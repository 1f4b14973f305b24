#include "platform/ui/render/FadeBlend.h"

#include <atomic>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ui::fadeBlend {

namespace {

    // Each byte times `by` (0-255) over 255, rounded, as cairo scales colours.
    [[gnu::always_inline]] inline std::uint8_t scaled(unsigned value, unsigned by)
    {
        unsigned product = value * by + 0x80;
        return std::uint8_t((product + (product >> 8)) >> 8);
    }

    // The four bytes of a pixel each scaled by `by`.
    [[gnu::always_inline]] inline std::uint32_t scaledPixel(std::uint32_t pixel, unsigned by)
    {
        std::uint32_t result = 0;
        for (int shift = 0; shift < 32; shift += 8)
            result |= std::uint32_t(scaled((pixel >> shift) & 0xff, by)) << shift;
        return result;
    }

    // Two pixels scaled by alphas that add up to 255 add without any byte carrying into the next: each byte's
    // sum is at most what 255 gives, 255.
    [[gnu::always_inline]] inline std::uint32_t addPixels(std::uint32_t a, std::uint32_t b)
    {
        return a + b;
    }

    std::uint32_t loadPixel(const std::uint8_t* at)
    {
        std::uint32_t pixel;
        std::memcpy(&pixel, at, 4);
        return pixel;
    }

    // The loops below work a vector at a time and end with one more that overlaps the last: what they write
    // depends only on the pictures read, never on the output. Shorter stretches take a byte at a time.
    struct Bytes {
        [[gnu::always_inline]] static inline void blend(std::uint8_t* out, const std::uint8_t* front,
            const std::uint8_t* back, std::size_t bytes, unsigned coverage)
        {
            for (std::size_t index = 0; index < bytes; ++index)
                out[index] = std::uint8_t(scaled(front[index], coverage) + scaled(back[index], 255 - coverage));
        }

        // out = term + pixels scaled by `by`, `term` being the other picture's one colour already scaled.
        [[gnu::always_inline]] static inline void blendFlat(
            std::uint8_t* out, const std::uint8_t* pixels, std::size_t bytes, unsigned by, std::uint32_t term)
        {
            for (std::size_t index = 0; index < bytes; ++index)
                out[index] = std::uint8_t(((term >> (8 * (index % 4))) & 0xff) + scaled(pixels[index], by));
        }

        [[gnu::always_inline]] static inline void fill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
        {
            for (std::size_t index = 0; index < count; ++index)
                std::memcpy(out + index * 4, &pixel, 4);
        }

        // fill() where the pixels are not already `pixel`: reading is cheaper than writing.
        [[gnu::always_inline]] static inline void refill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
        {
            for (std::size_t index = 0; index < count; ++index) {
                if (std::memcmp(out + index * 4, &pixel, 4) != 0)
                    std::memcpy(out + index * 4, &pixel, 4);
            }
        }
    };

#if defined(__SSE2__)
    struct Sse2Lanes {
        using Vector = __m128i;
        static Vector mulhi16(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
        static Vector unpackLow8(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
        static bool equal32(Vector a, Vector b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xffff; }
        static Vector unpackHigh8(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
        static Vector pack16(Vector low, Vector high) { return _mm_packus_epi16(low, high); }
    };

    namespace sse2 {
#include "platform/ui/render/FadeBlendLoops.h"
    } // namespace sse2

    struct Sse2 : sse2::VectorLoops<Sse2Lanes, Bytes> {
        // Whether the FlatSpans::kBlock pixels at `pixels` are all `colour`.
        [[gnu::always_inline]] static inline bool allAre(const std::uint8_t* pixels, std::uint32_t colour)
        {
            static_assert(FlatSpans::kBlock == 8);
            __m128i value = _mm_set1_epi32(int(colour));
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
            return _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi32(a, value), _mm_cmpeq_epi32(b, value))) == 0xffff;
        }
    };
    using Narrow = Sse2;
#else
    struct Plain : Bytes {
        static bool allAre(const std::uint8_t* pixels, std::uint32_t colour)
        {
            for (int index = 0; index < FlatSpans::kBlock; ++index) {
                if (loadPixel(pixels + index * 4) != colour)
                    return false;
            }
            return true;
        }
    };
    using Narrow = Plain;
#endif

    // A picture's row as the loops below take it: no library types, so that the AVX2 copy of the loop stays
    // apart from every other function.
    struct RowPointers {
        const std::uint8_t* pixels;
        int origin;
        const FlatSpans::Span* span;
        const FlatSpans::Span* end;
    };

    RowPointers pointers(const PictureRow& row)
    {
        return { row.pixels, row.origin, row.flat.data(), row.flat.data() + row.flat.size() };
    }

    // Two pixels of one colour each blended at `coverage`.
    [[gnu::always_inline]] inline std::uint32_t blendedPixel(std::uint32_t front, std::uint32_t back, unsigned coverage)
    {
        return addPixels(scaledPixel(front, coverage), scaledPixel(back, 255 - coverage));
    }

    // `kept`: the coverage of the blend the output holds, or kUnknownCoverage.
    template<typename Vector>
    [[gnu::always_inline]] inline void blendSpans(std::uint8_t* out, int from, int to, RowPointers front,
        RowPointers back, unsigned coverage, SameColour same, int kept)
    {
        for (int x = from; x < to;) {
            // The first span of each picture not wholly left of x, and whether x lies in it.
            while (front.span != front.end && front.span->to + front.origin <= x)
                ++front.span;
            while (back.span != back.end && back.span->to + back.origin <= x)
                ++back.span;
            bool frontFlat = front.span != front.end && front.span->from + front.origin <= x;
            bool backFlat = back.span != back.end && back.span->from + back.origin <= x;
            int end = to;
            if (front.span != front.end) {
                int edge = (frontFlat ? front.span->to : front.span->from) + front.origin;
                end = edge < end ? edge : end;
            }
            if (back.span != back.end) {
                int edge = (backFlat ? back.span->to : back.span->from) + back.origin;
                end = edge < end ? edge : end;
            }
            std::uint8_t* target = out + std::size_t(x - from) * 4;
            const std::uint8_t* frontPixels = front.pixels + std::size_t(x - front.origin) * 4;
            const std::uint8_t* backPixels = back.pixels + std::size_t(x - back.origin) * 4;
            std::size_t count = std::size_t(end - x);
            if (frontFlat && backFlat && same != SameColour::Written && front.span->colour == back.span->colour) {
                // Each byte scaled by the coverage and by its complement adds up to itself again (the rounding
                // never takes both halves up, as 255 is odd): the colour itself, written only where missing, and
                // not even read where the output is known to hold it.
                if (same == SameColour::Left)
                    Vector::refill(target, front.span->colour, count);
            } else if (frontFlat && backFlat) {
                // Two colours close together blend alike over many coverages (a pale panel under a white cover):
                // the output holding their earlier blend has this one already.
                std::uint32_t colour = blendedPixel(front.span->colour, back.span->colour, coverage);
                if (kept == kUnknownCoverage
                    || colour != blendedPixel(front.span->colour, back.span->colour, unsigned(kept)))
                    Vector::fill(target, colour, count);
            } else if (frontFlat) {
                Vector::blendFlat(
                    target, backPixels, count * 4, 255 - coverage, scaledPixel(front.span->colour, coverage));
            } else if (backFlat) {
                Vector::blendFlat(
                    target, frontPixels, count * 4, coverage, scaledPixel(back.span->colour, 255 - coverage));
            } else {
                Vector::blend(target, frontPixels, backPixels, count * 4, coverage);
            }
            x = end;
        }
    }

    void blendSpansNarrow(std::uint8_t* out, int from, int to, RowPointers front, RowPointers back, unsigned coverage,
        SameColour same, int kept)
    {
        blendSpans<Narrow>(out, from, to, front, back, coverage, same, kept);
    }

    render::RenderSwitch narrowVectors;

#if defined(__x86_64__)
    bool useAvx2()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has && !narrowVectors.isOn();
    }

// Everything up to pop_options is compiled for AVX2 and only runs where the processor has it. It calls no
// library templates, so no AVX2 copy of a shared inline function can leak to other code, and no function
// compiled without AVX: SSE code run with the upper halves of the AVX registers in use is many times slower.
#pragma GCC push_options
#pragma GCC target("avx2")

    // Twice the lanes of the SSE2 loops, the same arithmetic: the same bytes. Unpacking and packing work within
    // each 128-bit half, so the bytes come back in their order.
    struct Avx2Lanes {
        using Vector = __m256i;
        static Vector mulhi16(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
        static Vector unpackLow8(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
        static bool equal32(Vector a, Vector b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
        static Vector unpackHigh8(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
        static Vector pack16(Vector low, Vector high) { return _mm256_packus_epi16(low, high); }
    };

    namespace avx2 {
#include "platform/ui/render/FadeBlendLoops.h"
    } // namespace avx2

    // Called, not inlined, from the loop over a row's spans, which is compiled without AVX.
    struct Avx2 {
        using Loops = avx2::VectorLoops<Avx2Lanes, Narrow>;

        static void blend(std::uint8_t* out, const std::uint8_t* front, const std::uint8_t* back, std::size_t bytes,
            unsigned coverage)
        {
            Loops::blend(out, front, back, bytes, coverage);
        }

        static void blendFlat(
            std::uint8_t* out, const std::uint8_t* pixels, std::size_t bytes, unsigned by, std::uint32_t term)
        {
            Loops::blendFlat(out, pixels, bytes, by, term);
        }

        static void fill(std::uint8_t* out, std::uint32_t pixel, std::size_t count) { Loops::fill(out, pixel, count); }
        static void refill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
        {
            Loops::refill(out, pixel, count);
        }
    };

    void blendSpansAvx2(std::uint8_t* out, int from, int to, RowPointers front, RowPointers back, unsigned coverage,
        SameColour same, int kept)
    {
        blendSpans<Avx2>(out, from, to, front, back, coverage, same, kept);
    }

#pragma GCC pop_options
#else
    bool useAvx2()
    {
        return false;
    }
    void blendSpansAvx2(std::uint8_t* out, int from, int to, RowPointers front, RowPointers back, unsigned coverage,
        SameColour same, int kept)
    {
        blendSpansNarrow(out, from, to, front, back, coverage, same, kept);
    }
#endif

    const cairo_user_data_key_t kFlatSpansKey {};

} // namespace

FlatSpans FlatSpans::find(const std::uint8_t* data, std::size_t stride, int width, int height,
    const std::vector<bool>& oneColour, std::uint32_t colour)
{
    FlatSpans found;
    found.m_rowStarts.reserve(std::size_t(height > 0 ? height : 0) + 1);
    bool known = oneColour.size() == std::size_t(height > 0 ? height : 0);
    for (int y = 0; y < height; ++y) {
        found.m_rowStarts.push_back(std::uint32_t(found.m_spans.size()));
        if (known && oneColour[std::size_t(y)]) {
            found.m_opaque = found.m_opaque && (colour >> 24) == 0xff;
            if (width > 0)
                found.m_spans.push_back({ 0, width, colour });
            continue;
        }
        const std::uint8_t* row = data + std::size_t(y) * stride;
        // Every pixel's alpha, read while the row is at hand.
        std::uint32_t all = 0xffffffff;
        for (int x = 0; x < width; ++x)
            all &= loadPixel(row + std::size_t(x) * 4);
        found.m_opaque = found.m_opaque && (all >> 24) == 0xff;
        Span open;
        auto close = [&] {
            if (open.to - open.from >= kMinPixels)
                found.m_spans.push_back(open);
            open = {};
        };
        for (int x = 0; x + kBlock <= width; x += kBlock) {
            const std::uint8_t* block = row + std::size_t(x) * 4;
            // Mostly a block of the colour already running, one comparison.
            if (open.to > open.from && Narrow::allAre(block, open.colour)) {
                open.to += kBlock;
                continue;
            }
            close();
            std::uint32_t colour = loadPixel(block);
            if (Narrow::allAre(block, colour))
                open = { x, x + kBlock, colour };
        }
        close();
        // Each stretch reaches on over the pixels of its colour on either side, up to its neighbours: the few
        // pixels a block leaves at the row's end (or a stretch's edge) would each cost reading both pictures.
        std::size_t first = found.m_rowStarts.back();
        for (std::size_t index = first; index < found.m_spans.size(); ++index) {
            Span& span = found.m_spans[index];
            int before = index > first ? found.m_spans[index - 1].to : 0;
            int after = index + 1 < found.m_spans.size() ? found.m_spans[index + 1].from : width;
            while (span.from > before && loadPixel(row + std::size_t(span.from - 1) * 4) == span.colour)
                --span.from;
            while (span.to < after && loadPixel(row + std::size_t(span.to) * 4) == span.colour)
                ++span.to;
        }
    }
    found.m_rowStarts.push_back(std::uint32_t(found.m_spans.size()));
    return found;
}

std::span<const FlatSpans::Span> FlatSpans::row(int y) const
{
    if (y < 0 || std::size_t(y) + 1 >= m_rowStarts.size())
        return {};
    std::uint32_t start = m_rowStarts[std::size_t(y)];
    return std::span<const Span>(m_spans).subspan(start, m_rowStarts[std::size_t(y) + 1] - start);
}

const FlatSpans& flatSpansOf(cairo_surface_t* surface)
{
    if (auto* kept = static_cast<const FlatSpans*>(cairo_surface_get_user_data(surface, &kFlatSpansKey)))
        return *kept;
    cairo_surface_flush(surface);
    auto found = std::make_unique<FlatSpans>(
        FlatSpans::find(cairo_image_surface_get_data(surface), std::size_t(cairo_image_surface_get_stride(surface)),
            cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)));
    auto destroy = [](void* spans) { delete static_cast<FlatSpans*>(spans); };
    if (cairo_surface_set_user_data(surface, &kFlatSpansKey, found.get(), destroy) != CAIRO_STATUS_SUCCESS) {
        // No memory to keep them: none found, every pixel blended.
        static const FlatSpans none;
        return none;
    }
    return *found.release();
}

bool opaqueKeepingFlatSpans(cairo_surface_t* surface)
{
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(surface);
    const std::uint8_t* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (!data || width <= 0 || height <= 0)
        return false;
    auto found = FlatSpans::find(data, std::size_t(cairo_image_surface_get_stride(surface)), width, height);
    if (!found.opaque())
        return false;
    // Without memory to keep them, they are found again on first use.
    keepFlatSpans(surface, std::move(found));
    return true;
}

void forgetFlatSpans(cairo_surface_t* surface)
{
    cairo_surface_set_user_data(surface, &kFlatSpansKey, nullptr, nullptr);
}

bool keepFlatSpans(cairo_surface_t* surface, FlatSpans spans)
{
    auto kept = std::make_unique<FlatSpans>(std::move(spans));
    auto destroy = [](void* held) { delete static_cast<FlatSpans*>(held); };
    if (cairo_surface_set_user_data(surface, &kFlatSpansKey, kept.get(), destroy) != CAIRO_STATUS_SUCCESS)
        return false;
    kept.release();
    return true;
}

void blendRow(std::uint8_t* out, int from, int to, const PictureRow& front, const PictureRow& back, unsigned coverage,
    SameColour same, int keptCoverage)
{
    int kept = same == SameColour::Kept && keptCoverage >= 0 && keptCoverage <= 255 ? keptCoverage : kUnknownCoverage;
    // The output holds this very blend.
    if (kept == int(coverage))
        return;
    if (useAvx2())
        blendSpansAvx2(out, from, to, pointers(front), pointers(back), coverage, same, kept);
    else
        blendSpansNarrow(out, from, to, pointers(front), pointers(back), coverage, same, kept);
}

bool allPixelsAre(const std::uint8_t* pixels, int count, std::uint32_t colour)
{
    int index = 0;
    for (; index + FlatSpans::kBlock <= count; index += FlatSpans::kBlock) {
        if (!Narrow::allAre(pixels + std::size_t(index) * 4, colour))
            return false;
    }
    for (; index < count; ++index) {
        if (loadPixel(pixels + std::size_t(index) * 4) != colour)
            return false;
    }
    return true;
}

render::RenderSwitch::Registration narrowVectorsOnly()
{
    return narrowVectors.turnOn();
}

} // namespace ui::fadeBlend
