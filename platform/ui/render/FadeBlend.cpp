#include "platform/ui/render/FadeBlend.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ui::fadeBlend {

namespace {

    // Each byte times `by` (0-255) over 255, rounded, as cairo scales colours.
    [[gnu::always_inline]] constexpr std::uint8_t scaled(unsigned value, unsigned by)
    {
        unsigned product = value * by + 0x80;
        return std::uint8_t((product + (product >> 8)) >> 8);
    }

    // For each alpha a, a multiplier m for which (b * m + 2^14) >> 15, one rounding multiplication of 16-bit lanes
    // (pmulhrsw), gives scaled(b, a) for every byte b: one of those next to 2^15 a / 255 does. A plain array, so that
    // the AVX2 loops reading it call no library template.
    struct Multipliers {
        std::int16_t of[256];
    };
    constexpr Multipliers kRoundingMultipliers = [] {
        Multipliers multipliers {};
        for (unsigned alpha = 0; alpha < 256; ++alpha) {
            unsigned near = std::min(32768u * alpha / 255, 32767u);
            for (unsigned multiplier = near > 0 ? near - 1 : 0; multiplier <= std::min(near + 2, 32767u);
                 ++multiplier) {
                bool exact = true;
                for (unsigned value = 0; value < 256 && exact; ++value)
                    exact = (value * multiplier + 16384) >> 15 == scaled(value, alpha);
                if (exact) {
                    multipliers.of[alpha] = std::int16_t(multiplier);
                    break;
                }
            }
        }
        return multipliers;
    }();
    static_assert(
        [] {
            for (unsigned alpha = 1; alpha < 256; ++alpha) {
                if (kRoundingMultipliers.of[alpha] == 0)
                    return false;
            }
            return true;
        }(),
        "every alpha has a multiplier");

    // The four bytes of a pixel each scaled by `by`, as scaled() scales one, all at once: each byte in 16 bits of
    // its own, where neither the product nor the rounding reaches the next.
    [[gnu::always_inline]] inline std::uint32_t scaledPixel(std::uint32_t pixel, unsigned by)
    {
        constexpr std::uint64_t kLowBytes = 0x00ff00ff00ff00ffu;
        std::uint64_t lanes = (pixel & 0xffu) | (std::uint64_t(pixel & 0xff00u) << 8)
            | (std::uint64_t(pixel & 0xff0000u) << 16) | (std::uint64_t(pixel & 0xff000000u) << 24);
        std::uint64_t product = lanes * by + 0x0080008000800080u;
        std::uint64_t result = ((product + ((product >> 8) & kLowBytes)) >> 8) & kLowBytes;
        return std::uint32_t((result & 0xffu) | ((result >> 8) & 0xff00u) | ((result >> 16) & 0xff0000u)
            | ((result >> 24) & 0xff000000u));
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

    void storePixel(std::uint8_t* at, std::uint32_t pixel)
    {
        std::memcpy(at, &pixel, 4);
    }

    // The loops below work a vector at a time and end with one more that overlaps the last: what they write
    // depends only on the pictures read, never on the output. Shorter stretches take a pixel at a time.
    struct Bytes {
        [[gnu::always_inline]] static inline void blend(std::uint8_t* out, const std::uint8_t* front,
            const std::uint8_t* back, std::size_t bytes, unsigned coverage)
        {
            std::size_t index = 0;
            for (; index + 4 <= bytes; index += 4)
                storePixel(out + index,
                    addPixels(scaledPixel(loadPixel(front + index), coverage),
                        scaledPixel(loadPixel(back + index), 255 - coverage)));
            for (; index < bytes; ++index)
                out[index] = std::uint8_t(scaled(front[index], coverage) + scaled(back[index], 255 - coverage));
        }

        // out = term + pixels scaled by `by`, `term` being the other picture's one colour already scaled.
        [[gnu::always_inline]] static inline void blendFlat(
            std::uint8_t* out, const std::uint8_t* pixels, std::size_t bytes, unsigned by, std::uint32_t term)
        {
            std::size_t index = 0;
            for (; index + 4 <= bytes; index += 4)
                storePixel(out + index, addPixels(term, scaledPixel(loadPixel(pixels + index), by)));
            for (; index < bytes; ++index)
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
        static Vector factor(unsigned alpha) { return _mm_set1_epi16(short(alpha)); }
        // value * alpha + 0x80, then its top byte added and that top byte taken, in lanes that hold the sum.
        static Vector scale(Vector values, Vector alpha)
        {
            Vector product = _mm_add_epi16(_mm_mullo_epi16(values, alpha), _mm_set1_epi16(0x80));
            return _mm_mulhi_epu16(product, _mm_set1_epi16(0x101));
        }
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

    // Two pixels of one colour each blended at `coverage`.
    [[gnu::always_inline]] inline std::uint32_t blendedPixel(std::uint32_t front, std::uint32_t back, unsigned coverage)
    {
        return addPixels(scaledPixel(front, coverage), scaledPixel(back, 255 - coverage));
    }

    using Run = BlendPlan::Run;
    using Kind = BlendPlan::Kind;

    // One picture's row as the loops below take it: no library types, so that the AVX2 copy of the loop stays
    // apart from every other function.
    struct RowAt {
        const std::uint8_t* pixels;
        int origin;
        const std::uint8_t* at(int x) const { return pixels + std::size_t(x - origin) * 4; }
    };

    // What a frame of the plan takes, as the loops below take it.
    struct FrameColours {
        unsigned coverage;
        // Each of the plan's colours as the frame blends it, and for each Fill whether the output has it already
        // (null: not known).
        const std::uint32_t* colours;
        const std::uint8_t* unchanged;
    };

#include "platform/ui/render/FadeBlendRuns.h"

    void blendRunsNarrow(std::uint8_t* out, int from, int to, const Run* run, const Run* end, RowAt front, RowAt back,
        FrameColours frame, SameColour same)
    {
        blendRuns<Narrow>(out, from, to, run, end, front, back, frame, same);
    }

    // A stretch of whole blocks of FlatSpans::kBlock pixels of a row, [from, to) in blocks, all `colour`.
    struct BlockStretch {
        int from;
        int to;
        std::uint32_t colour;
    };

    // The stretches of the first `blocks` blocks of a row, each block that is one colour in the stretch before it if
    // that is its colour, else starting one; their count. `anded` takes the bits every pixel of the blocks has.
    int blockStretchesNarrow(const std::uint8_t* row, int blocks, BlockStretch* stretches, std::uint32_t& anded);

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
        static Vector factor(unsigned alpha) { return _mm256_set1_epi16(kRoundingMultipliers.of[alpha]); }
        static Vector scale(Vector values, Vector factor) { return _mm256_mulhrs_epi16(values, factor); }
        static Vector unpackLow8(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
        static bool equal32(Vector a, Vector b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
        static Vector unpackHigh8(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
        static Vector pack16(Vector low, Vector high) { return _mm256_packus_epi16(low, high); }
    };

    namespace avx2 {
#include "platform/ui/render/FadeBlendLoops.h"
    } // namespace avx2

    // Inlined into the AVX2 copy of the loop over a row's runs below.
    struct Avx2 {
        using Loops = avx2::VectorLoops<Avx2Lanes, Narrow>;

        [[gnu::always_inline]] static inline void blend(std::uint8_t* out, const std::uint8_t* front,
            const std::uint8_t* back, std::size_t bytes, unsigned coverage)
        {
            Loops::blend(out, front, back, bytes, coverage);
        }

        [[gnu::always_inline]] static inline void blendFlat(
            std::uint8_t* out, const std::uint8_t* pixels, std::size_t bytes, unsigned by, std::uint32_t term)
        {
            Loops::blendFlat(out, pixels, bytes, by, term);
        }

        [[gnu::always_inline]] static inline void fill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
        {
            Loops::fill(out, pixel, count);
        }
        [[gnu::always_inline]] static inline void refill(std::uint8_t* out, std::uint32_t pixel, std::size_t count)
        {
            Loops::refill(out, pixel, count);
        }
    };

    namespace avx2runs {
#include "platform/ui/render/FadeBlendRuns.h"
    } // namespace avx2runs

    void blendRunsAvx2(std::uint8_t* out, int from, int to, const Run* run, const Run* end, RowAt front, RowAt back,
        FrameColours frame, SameColour same)
    {
        avx2runs::blendRuns<Avx2>(out, from, to, run, end, front, back, frame, same);
    }

    // As blockStretchesNarrow, a block (eight pixels) a vector, read once for both.
    int blockStretchesAvx2(const std::uint8_t* row, int blocks, BlockStretch* stretches, std::uint32_t& anded)
    {
        static_assert(FlatSpans::kBlock == 8);
        __m256i all = _mm256_set1_epi32(-1);
        __m256i open = _mm256_setzero_si256();
        bool opened = false;
        int count = 0;
        for (int block = 0; block < blocks; ++block) {
            __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + std::size_t(block) * 32));
            all = _mm256_and_si256(all, pixels);
            if (opened && _mm256_movemask_epi8(_mm256_cmpeq_epi32(pixels, open)) == -1) {
                stretches[count - 1].to = block + 1;
                continue;
            }
            auto first = std::uint32_t(_mm256_cvtsi256_si32(pixels));
            open = _mm256_set1_epi32(int(first));
            opened = _mm256_movemask_epi8(_mm256_cmpeq_epi32(pixels, open)) == -1;
            if (opened)
                stretches[count++] = { block, block + 1, first };
        }
        __m128i lanes = _mm_and_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
        lanes = _mm_and_si128(lanes, _mm_shuffle_epi32(lanes, 0x4e));
        lanes = _mm_and_si128(lanes, _mm_shuffle_epi32(lanes, 0xb1));
        anded &= std::uint32_t(_mm_cvtsi128_si32(lanes));
        return count;
    }

#pragma GCC pop_options
#else
    bool useAvx2()
    {
        return false;
    }
    void blendRunsAvx2(std::uint8_t* out, int from, int to, const Run* run, const Run* end, RowAt front, RowAt back,
        FrameColours frame, SameColour same)
    {
        blendRunsNarrow(out, from, to, run, end, front, back, frame, same);
    }
    int blockStretchesAvx2(const std::uint8_t* row, int blocks, BlockStretch* stretches, std::uint32_t& anded)
    {
        return blockStretchesNarrow(row, blocks, stretches, anded);
    }
#endif

    // The bits every one of `count` pixels has.
    std::uint32_t allPixelsAnded(const std::uint8_t* pixels, int count)
    {
        std::uint32_t all = 0xffffffff;
        int index = 0;
#if defined(__SSE2__)
        __m128i lanes = _mm_set1_epi32(-1);
        for (; index + 4 <= count; index += 4)
            lanes = _mm_and_si128(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + index * 4)));
        lanes = _mm_and_si128(lanes, _mm_shuffle_epi32(lanes, 0x4e));
        lanes = _mm_and_si128(lanes, _mm_shuffle_epi32(lanes, 0xb1));
        all = std::uint32_t(_mm_cvtsi128_si32(lanes));
#endif
        for (; index < count; ++index)
            all &= loadPixel(pixels + std::size_t(index) * 4);
        return all;
    }

    int blockStretchesNarrow(const std::uint8_t* row, int blocks, BlockStretch* stretches, std::uint32_t& anded)
    {
        anded &= allPixelsAnded(row, blocks * FlatSpans::kBlock);
        int count = 0;
        bool opened = false;
        for (int block = 0; block < blocks; ++block) {
            const std::uint8_t* pixels = row + std::size_t(block) * FlatSpans::kBlock * 4;
            // Mostly a block of the colour already running, one comparison.
            if (opened && Narrow::allAre(pixels, stretches[count - 1].colour)) {
                stretches[count - 1].to = block + 1;
                continue;
            }
            std::uint32_t first = loadPixel(pixels);
            opened = Narrow::allAre(pixels, first);
            if (opened)
                stretches[count++] = { block, block + 1, first };
        }
        return count;
    }

    const cairo_user_data_key_t kFlatSpansKey {};
    const cairo_user_data_key_t kBlendPlanKey {};

} // namespace

FlatSpans FlatSpans::find(const std::uint8_t* data, std::size_t stride, int width, int height,
    const std::vector<bool>& oneColour, std::uint32_t colour)
{
    static std::atomic<std::uint64_t> serials { 0 };
    FlatSpans found;
    found.m_serial = ++serials;
    found.m_rowStarts.reserve(std::size_t(height > 0 ? height : 0) + 1);
    bool known = oneColour.size() == std::size_t(height > 0 ? height : 0);
    std::vector<BlockStretch> stretches(std::size_t(width > 0 ? width / kBlock : 0) + 1);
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
        int blocks = width / kBlock;
        int count = useAvx2() ? blockStretchesAvx2(row, blocks, stretches.data(), all)
                              : blockStretchesNarrow(row, blocks, stretches.data(), all);
        for (int x = blocks * kBlock; x < width; ++x)
            all &= loadPixel(row + std::size_t(x) * 4);
        found.m_opaque = found.m_opaque && (all >> 24) == 0xff;
        for (int index = 0; index < count; ++index) {
            const BlockStretch& stretch = stretches[std::size_t(index)];
            if ((stretch.to - stretch.from) * kBlock >= kMinPixels)
                found.m_spans.push_back({ stretch.from * kBlock, stretch.to * kBlock, stretch.colour });
        }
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
    cairo_surface_set_user_data(surface, &kBlendPlanKey, nullptr, nullptr);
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

namespace {

    // A plan kept with its front surface, and what it was made for.
    struct KeptPlan {
        cairo_surface_t* back { nullptr };
        std::uint64_t frontSerial { 0 };
        std::uint64_t backSerial { 0 };
        int frontX { 0 }, frontY { 0 }, backX { 0 }, backY { 0 };
        BlendPlan plan;
    };

} // namespace

std::uint32_t BlendPlan::colourOf(Kind kind, std::uint32_t front, std::uint32_t back)
{
    std::uint64_t key = (std::uint64_t(kind) << 56) ^ (std::uint64_t(front) << 24) ^ back;
    auto [found, added] = m_colourIndex.try_emplace(key, std::uint32_t(m_colours.size()));
    if (added)
        m_colours.push_back({ kind, front, back });
    // Colours alike in their key are told apart by what they hold.
    else if (auto& known = m_colours[found->second]; known.kind != kind || known.front != front || known.back != back) {
        m_colours.push_back({ kind, front, back });
        return std::uint32_t(m_colours.size() - 1);
    }
    return found->second;
}

void BlendPlan::addRow(int from, int to, std::span<const FlatSpans::Span> frontFlat, int frontOrigin,
    std::span<const FlatSpans::Span> backFlat, int backOrigin)
{
    const FlatSpans::Span* frontSpan = frontFlat.data();
    const FlatSpans::Span* frontEnd = frontSpan + frontFlat.size();
    const FlatSpans::Span* backSpan = backFlat.data();
    const FlatSpans::Span* backEnd = backSpan + backFlat.size();
    std::size_t rowStart = m_runs.size();
    for (int x = from; x < to;) {
        // The first span of each picture not wholly left of x, and whether x lies in it.
        while (frontSpan != frontEnd && frontSpan->to + frontOrigin <= x)
            ++frontSpan;
        while (backSpan != backEnd && backSpan->to + backOrigin <= x)
            ++backSpan;
        bool frontIsFlat = frontSpan != frontEnd && frontSpan->from + frontOrigin <= x;
        bool backIsFlat = backSpan != backEnd && backSpan->from + backOrigin <= x;
        int end = to;
        if (frontSpan != frontEnd)
            end = std::min(end, (frontIsFlat ? frontSpan->to : frontSpan->from) + frontOrigin);
        if (backSpan != backEnd)
            end = std::min(end, (backIsFlat ? backSpan->to : backSpan->from) + backOrigin);
        std::uint32_t frontColour = frontIsFlat ? frontSpan->colour : 0;
        std::uint32_t backColour = backIsFlat ? backSpan->colour : 0;
        Run run { x, end, Kind::Blend, 0 };
        if (frontIsFlat && backIsFlat && frontColour == backColour) {
            run = { x, end, Kind::Same, frontColour };
        } else if (frontIsFlat && backIsFlat) {
            run = { x, end, Kind::Fill, colourOf(Kind::Fill, frontColour, backColour) };
        } else if (frontIsFlat) {
            run = { x, end, Kind::FrontFlat, colourOf(Kind::FrontFlat, frontColour, 0) };
        } else if (backIsFlat) {
            run = { x, end, Kind::BackFlat, colourOf(Kind::BackFlat, 0, backColour) };
        }
        // A stretch of one colour meeting one of the same colours goes on as one.
        Run* last = m_runs.size() > rowStart ? &m_runs.back() : nullptr;
        bool oneColour = run.kind == Kind::Same || run.kind == Kind::Fill;
        if (oneColour && last && last->to == x && last->kind == run.kind && last->colour == run.colour)
            last->to = end;
        else
            m_runs.push_back(run);
        x = end;
    }
    for (std::size_t index = rowStart; index < m_runs.size(); ++index) {
        if (m_runs[index].kind != Kind::Same)
            m_changing.push_back(m_runs[index]);
    }
}

BlendPlan BlendPlan::make(const Placed& front, const Placed& back)
{
    BlendPlan plan;
    int top = std::max(front.y, back.y), bottom = std::min(front.y + front.height, back.y + back.height);
    int left = std::max(front.x, back.x), right = std::min(front.x + front.width, back.x + back.width);
    plan.m_top = top;
    if (bottom <= top || right <= left)
        return plan;
    plan.m_rowStarts.reserve(std::size_t(bottom - top) + 1);
    plan.m_changingStarts.reserve(std::size_t(bottom - top) + 1);
    for (int y = top; y < bottom; ++y) {
        plan.m_rowStarts.push_back(std::uint32_t(plan.m_runs.size()));
        plan.m_changingStarts.push_back(std::uint32_t(plan.m_changing.size()));
        plan.addRow(left, right, front.spans->row(y - front.y), front.x, back.spans->row(y - back.y), back.x);
    }
    plan.m_rowStarts.push_back(std::uint32_t(plan.m_runs.size()));
    plan.m_changingStarts.push_back(std::uint32_t(plan.m_changing.size()));
    // Only finding the colours needs it.
    plan.m_colourIndex = {};
    return plan;
}

BlendPlan BlendPlan::ofRow(int from, int to, const PictureRow& front, const PictureRow& back)
{
    BlendPlan plan;
    plan.m_rowStarts.push_back(0);
    plan.m_changingStarts.push_back(0);
    if (to > from)
        plan.addRow(from, to, front.flat, front.origin, back.flat, back.origin);
    plan.m_rowStarts.push_back(std::uint32_t(plan.m_runs.size()));
    plan.m_changingStarts.push_back(std::uint32_t(plan.m_changing.size()));
    return plan;
}

std::span<const BlendPlan::Run> BlendPlan::row(int y) const
{
    if (y < m_top || std::size_t(y - m_top) + 1 >= m_rowStarts.size())
        return {};
    std::uint32_t start = m_rowStarts[std::size_t(y - m_top)];
    return std::span<const Run>(m_runs).subspan(start, m_rowStarts[std::size_t(y - m_top) + 1] - start);
}

std::span<const BlendPlan::Run> BlendPlan::changing(int y) const
{
    if (y < m_top || std::size_t(y - m_top) + 1 >= m_changingStarts.size())
        return {};
    std::uint32_t start = m_changingStarts[std::size_t(y - m_top)];
    return std::span<const Run>(m_changing).subspan(start, m_changingStarts[std::size_t(y - m_top) + 1] - start);
}

BlendPlan::Frame BlendPlan::frameAt(unsigned coverage, int keptCoverage) const
{
    Frame frame;
    frame.coverage = coverage;
    frame.kept = keptCoverage >= 0 && keptCoverage <= 255 ? keptCoverage : kUnknownCoverage;
    frame.colours.reserve(m_colours.size());
    if (frame.kept != kUnknownCoverage)
        frame.unchanged.reserve(m_colours.size());
    for (const Colour& colour : m_colours) {
        switch (colour.kind) {
        case Kind::Fill: {
            std::uint32_t now = blendedPixel(colour.front, colour.back, coverage);
            frame.colours.push_back(now);
            if (frame.kept != kUnknownCoverage)
                frame.unchanged.push_back(now == blendedPixel(colour.front, colour.back, unsigned(frame.kept)));
            continue;
        }
        case Kind::FrontFlat:
            frame.colours.push_back(scaledPixel(colour.front, coverage));
            break;
        case Kind::BackFlat:
            frame.colours.push_back(scaledPixel(colour.back, 255 - coverage));
            break;
        case Kind::Same:
        case Kind::Blend:
            frame.colours.push_back(0);
            break;
        }
        if (frame.kept != kUnknownCoverage)
            frame.unchanged.push_back(0);
    }
    return frame;
}

void blendPlannedRow(std::uint8_t* out, int from, int to, const BlendPlan& plan, int y, const BlendPlan::Frame& frame,
    const std::uint8_t* frontPixels, int frontOrigin, const std::uint8_t* backPixels, int backOrigin, SameColour same)
{
    bool kept = same == SameColour::Kept && frame.kept != kUnknownCoverage;
    // The output holds this very blend.
    if ((kept && frame.kept == int(frame.coverage)) || to <= from)
        return;
    // Over an output known to hold the stretches of one colour alike in both, only the others are walked.
    auto runs = same == SameColour::Kept ? plan.changing(y) : plan.row(y);
    // The first run reaching past `from`.
    const Run* run = std::partition_point(
        runs.data(), runs.data() + runs.size(), [from](const Run& each) { return each.to <= from; });
    const Run* end = runs.data() + runs.size();
    FrameColours colours { frame.coverage, frame.colours.data(), kept ? frame.unchanged.data() : nullptr };
    if (useAvx2())
        blendRunsAvx2(out, from, to, run, end, { frontPixels, frontOrigin }, { backPixels, backOrigin }, colours, same);
    else
        blendRunsNarrow(
            out, from, to, run, end, { frontPixels, frontOrigin }, { backPixels, backOrigin }, colours, same);
}

void blendRow(std::uint8_t* out, int from, int to, const PictureRow& front, const PictureRow& back, unsigned coverage,
    SameColour same, int keptCoverage)
{
    auto plan = BlendPlan::ofRow(from, to, front, back);
    blendPlannedRow(out, from, to, plan, 0,
        plan.frameAt(coverage, same == SameColour::Kept ? keptCoverage : kUnknownCoverage), front.pixels, front.origin,
        back.pixels, back.origin, same);
}

const BlendPlan& blendPlanOf(
    cairo_surface_t* front, int frontX, int frontY, cairo_surface_t* back, int backX, int backY)
{
    const FlatSpans& frontFlat = flatSpansOf(front);
    const FlatSpans& backFlat = flatSpansOf(back);
    auto* kept = static_cast<KeptPlan*>(cairo_surface_get_user_data(front, &kBlendPlanKey));
    if (kept && kept->back == back && kept->frontSerial == frontFlat.serial() && kept->backSerial == backFlat.serial()
        && kept->frontX == frontX && kept->frontY == frontY && kept->backX == backX && kept->backY == backY)
        return kept->plan;
    auto made = std::make_unique<KeptPlan>(KeptPlan { back, frontFlat.serial(), backFlat.serial(), frontX, frontY,
        backX, backY,
        BlendPlan::make(
            { &frontFlat, frontX, frontY, cairo_image_surface_get_width(front), cairo_image_surface_get_height(front) },
            { &backFlat, backX, backY, cairo_image_surface_get_width(back), cairo_image_surface_get_height(back) }) });
    auto destroy = [](void* plan) { delete static_cast<KeptPlan*>(plan); };
    // Spans not kept (no memory for them) have no serial to tell them by: such a plan serves this once.
    if (!frontFlat.serial() || !backFlat.serial()
        || cairo_surface_set_user_data(front, &kBlendPlanKey, made.get(), destroy) != CAIRO_STATUS_SUCCESS) {
        static thread_local KeptPlan once;
        once = std::move(*made);
        return once.plan;
    }
    return made.release()->plan;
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

render::RenderSwitch::Registration narrowVectorsOnlyForTesting()
{
    return narrowVectors.turnOn();
}

} // namespace ui::fadeBlend
