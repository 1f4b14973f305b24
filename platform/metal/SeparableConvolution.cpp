// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include "platform/metal/SeparableConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/base/ThreadPool.h"
#include "platform/metal/Texture.h"

// The tile loop is compiled for AVX2 and for the baseline; the processor picks one when the program loads (not
// under ThreadSanitizer, whose runtime is not ready then).
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define VANTOR_TILE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VANTOR_TILE_CLONES
#endif

namespace metal {

namespace {

    // Columns per strip: the ring of filtered rows of one strip (2r + 1 rows) then stays in the core's cache.
    constexpr size_t kStripTexels = 512;
    // Most bytes one strip's ring may take; only kernels wider than about 130 texels each side come near it.
    constexpr size_t kRingBudgetBytes = 8 << 20;
    // Rows per band at least, so the 2r extra rows each band filters stay a small share.
    constexpr size_t kMinimumBandRows = 64;
    // Floats per block (eight texels): four vectors of eight summed side by side, so the additions of one
    // vector never wait for the previous tap's.
    constexpr size_t kBlock = 32;

    // The slot of the ring that holds an input row; rows above the picture (negative) wrap too.
    [[gnu::always_inline]] inline size_t ringSlot(long long inputRow, size_t ringRows)
    {
        long long slot = inputRow % (long long)ringRows;
        if (slot < 0)
            slot += (long long)ringRows;
        return size_t(slot);
    }

    size_t roundUp(size_t value, size_t step)
    {
        return (value + step - 1) / step * step;
    }

    // Eight floats; the compiler maps it onto the vector width of the target (two SSE or one AVX register). The
    // helpers passing it by value are internal and inlined, so the calling convention warning does not apply.
    using Float8 = float __attribute__((vector_size(32)));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

    inline Float8 load8(const float* p)
    {
        Float8 v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }

    inline void store8(float* p, Float8 v)
    {
        std::memcpy(p, &v, sizeof(v));
    }

    // out[j] = w[0] centre[j] + sum over k = 1..taps of w[k] (low(k)[j] + high(k)[j]), for j in one block. The
    // taps are added in the same order for every texel, so the result never depends on how work is split.
    template<typename Low, typename High>
    inline void symmetricBlock(float* out, const float* centre, const float* weights, size_t taps, Low low, High high)
    {
        Float8 w0 = Float8 {} + weights[0];
        Float8 s0 = w0 * load8(centre);
        Float8 s1 = w0 * load8(centre + 8);
        Float8 s2 = w0 * load8(centre + 16);
        Float8 s3 = w0 * load8(centre + 24);
        for (size_t k = 1; k <= taps; ++k) {
            const float* a = low(k);
            const float* b = high(k);
            Float8 w = Float8 {} + weights[k];
            s0 += w * (load8(a) + load8(b));
            s1 += w * (load8(a + 8) + load8(b + 8));
            s2 += w * (load8(a + 16) + load8(b + 16));
            s3 += w * (load8(a + 24) + load8(b + 24));
        }
        store8(out, s0);
        store8(out + 8, s1);
        store8(out + 16, s2);
        store8(out + 24, s3);
    }

#pragma GCC diagnostic pop

    inline void storeBlock(uint8_t* __restrict out, const float* __restrict sums)
    {
        for (size_t j = 0; j < kBlock; ++j) {
            float value = sums[j] + 0.5f;
            value = value > 0.f ? value : 0.f;
            value = value < 255.f ? value : 255.f;
            out[j] = uint8_t(int(value));
        }
    }

    struct Job {
        const Texture& source;
        Texture& destination;
        const std::vector<float>& horizontal;
        const std::vector<float>& vertical;
        size_t width;
        size_t height;
    };

    // Filters one strip of columns [x0, x1) over rows [y0, y1): each input row is filtered horizontally into a
    // ring of 2r + 1 rows, and each output row sums its ring rows vertically. Runs in an AVX2 form where the
    // processor has it.
    VANTOR_TILE_CLONES void runTile(const Job& job, size_t x0, size_t x1, size_t y0, size_t y1)
    {
        const size_t rH = job.horizontal.size() - 1;
        const size_t rV = job.vertical.size() - 1;
        const size_t stripTexels = x1 - x0;
        const size_t rowFloats = roundUp(stripTexels * 4, kBlock);
        const size_t paddedFloats = rowFloats + 8 * rH;
        const size_t ringRows = 2 * rV + 1;

        std::unique_ptr<float[]> padded(new float[paddedFloats]());
        std::unique_ptr<float[]> ring(new float[ringRows * rowFloats]());
        std::unique_ptr<float[]> sums(new float[rowFloats]());
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[rowFloats]);
        std::unique_ptr<const float*[]> window(new const float*[ringRows]);

        const long long maxX = (long long)job.width - 1;
        const long long maxY = (long long)job.height - 1;

        // The helpers are forced inline so that they are compiled for the clone's target too.
        auto ringRow = [&](long long inputRow) __attribute__((always_inline))->float*
        {
            return ring.get() + ringSlot(inputRow, ringRows) * rowFloats;
        };

        auto filterRow = [&](long long inputRow) __attribute__((always_inline))
        {
            const uint8_t* src = job.source.row(size_t(std::clamp<long long>(inputRow, 0, maxY)));
            // Texels [x0 - rH, x1 + rH) with clamped edges, as floats in 0..255.
            float* p = padded.get();
            long long first = (long long)x0 - (long long)rH;
            size_t count = stripTexels + 2 * rH;
            for (size_t i = 0; i < count; ++i) {
                long long x = std::clamp<long long>(first + (long long)i, 0, maxX);
                const uint8_t* texel = src + x * 4;
                p[i * 4 + 0] = texel[0];
                p[i * 4 + 1] = texel[1];
                p[i * 4 + 2] = texel[2];
                p[i * 4 + 3] = texel[3];
            }
            float* out = ringRow(inputRow);
            const float* weights = job.horizontal.data();
            for (size_t c = 0; c < rowFloats; c += kBlock) {
                const float* centre = p + 4 * rH + c;
                symmetricBlock(
                    out + c, centre, weights, rH, [centre](size_t k) { return centre - 4 * k; },
                    [centre](size_t k) { return centre + 4 * k; });
            }
        };

        for (long long i = (long long)y0 - (long long)rV; i < (long long)y0 + (long long)rV; ++i)
            filterRow(i);
        const float* weights = job.vertical.data();
        for (size_t y = y0; y < y1; ++y) {
            filterRow((long long)y + (long long)rV);
            for (size_t i = 0; i < ringRows; ++i)
                window[i] = ringRow((long long)y - (long long)rV + (long long)i);
            const float* const* rows = window.get();
            for (size_t c = 0; c < rowFloats; c += kBlock) {
                symmetricBlock(
                    sums.get() + c, rows[rV] + c, weights, rV, [rows, rV, c](size_t k) { return rows[rV - k] + c; },
                    [rows, rV, c](size_t k) { return rows[rV + k] + c; });
                storeBlock(bytes.get() + c, sums.get() + c);
            }
            std::memcpy(job.destination.row(y) + x0 * 4, bytes.get(), stripTexels * 4);
        }
    }

    // The same convolution in 16-bit fixed point, for kernels whose weights all sum to one: texels are held
    // with 7 fraction bits, weights with 16, and each tap is one 16x16-bit high-half multiply, sixteen lanes to
    // an AVX2 register where the float form has eight. Tiles whose texels (and the edges they read) are all
    // opaque filter three channels instead of four. Integer arithmetic gives the same bytes whatever the
    // threading, and the result stays within one level of the float form. Processors without AVX2 use floats.
    constexpr int kFraction = 7;

    struct FixedKernel {
        std::vector<uint16_t> weights;
        // Each product drops its low bits, half a unit on average: the sum starts that much higher.
        uint16_t bias { 0 };
    };

    // Weights in units of 1 / 65536 that sum exactly to one, or nothing when the kernel is not a weighted
    // average (negative weights, another sum) or its centre needs all of one.
    std::optional<FixedKernel> fixedKernel(const std::vector<float>& half)
    {
        double sum = half[0];
        for (size_t k = 1; k < half.size(); ++k) {
            if (!(half[k] >= 0))
                return std::nullopt;
            sum += 2.0 * double(half[k]);
        }
        if (std::abs(sum - 1.0) > 1e-4)
            return std::nullopt;
        FixedKernel kernel;
        kernel.weights.resize(half.size());
        long long rest = 65536;
        for (size_t k = 1; k < half.size(); ++k) {
            kernel.weights[k] = uint16_t(std::lround(double(half[k]) * 65536.0));
            rest -= 2LL * kernel.weights[k];
        }
        if (rest <= 0 || rest > 65535)
            return std::nullopt;
        kernel.weights[0] = uint16_t(rest);
        kernel.bias = uint16_t(half.size() / 2);
        return kernel;
    }

    struct FixedJob {
        const Texture& source;
        Texture& destination;
        const uint16_t* horizontal;
        size_t horizontalRadius;
        uint16_t horizontalBias;
        const uint16_t* vertical;
        size_t verticalRadius;
        uint16_t verticalBias;
        size_t width;
        size_t height;
    };

    // True when every texel the tile reads, edges included, has alpha 255.
    bool tileIsOpaque(const Texture& source, long long x0, long long x1, long long y0, long long y1)
    {
        x0 = std::max<long long>(x0, 0);
        y0 = std::max<long long>(y0, 0);
        x1 = std::min<long long>(x1, (long long)source.width());
        y1 = std::min<long long>(y1, (long long)source.height());
        for (long long y = y0; y < y1; ++y) {
            const uint8_t* row = source.row(size_t(y));
            uint8_t alpha = 0xff;
            for (long long x = x0; x < x1; ++x)
                alpha &= row[x * 4 + 3];
            if (alpha != 0xff)
                return false;
        }
        return true;
    }

#if defined(__x86_64__)
    constexpr bool kHaveFixedPoint = true;
    bool processorHasAvx2()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }

// Everything up to pop_options is compiled for AVX2 and only runs where the processor has it. It calls no
// library templates, so no AVX2 copy of a shared inline function can leak to other code.
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

    // Lanes per block: four AVX2 registers summed side by side.
    constexpr size_t kFixedBlock = 64;

    // out = bias + w0 centre + sum over k of w[k] (low(k) + high(k)), for one block of 64 lanes; every product
    // is rounded down. Low and high give the lane pointers of tap k.
    template<typename Low, typename High>
    [[gnu::always_inline]] inline void symmetricFixedBlock(
        uint16_t* out, const uint16_t* centre, const uint16_t* weights, size_t taps, uint16_t bias, Low low, High high)
    {
        const __m256i w0 = _mm256_set1_epi16(short(weights[0]));
        const __m256i start = _mm256_set1_epi16(short(bias));
        auto load = [](const uint16_t* p) __attribute__((always_inline))
        {
            return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        };
        __m256i s0 = _mm256_add_epi16(start, _mm256_mulhi_epu16(load(centre), w0));
        __m256i s1 = _mm256_add_epi16(start, _mm256_mulhi_epu16(load(centre + 16), w0));
        __m256i s2 = _mm256_add_epi16(start, _mm256_mulhi_epu16(load(centre + 32), w0));
        __m256i s3 = _mm256_add_epi16(start, _mm256_mulhi_epu16(load(centre + 48), w0));
        for (size_t k = 1; k <= taps; ++k) {
            const uint16_t* a = low(k);
            const uint16_t* b = high(k);
            const __m256i w = _mm256_set1_epi16(short(weights[k]));
            s0 = _mm256_add_epi16(s0, _mm256_mulhi_epu16(_mm256_add_epi16(load(a), load(b)), w));
            s1 = _mm256_add_epi16(s1, _mm256_mulhi_epu16(_mm256_add_epi16(load(a + 16), load(b + 16)), w));
            s2 = _mm256_add_epi16(s2, _mm256_mulhi_epu16(_mm256_add_epi16(load(a + 32), load(b + 32)), w));
            s3 = _mm256_add_epi16(s3, _mm256_mulhi_epu16(_mm256_add_epi16(load(a + 48), load(b + 48)), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), s0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), s1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), s2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 48), s3);
    }

    inline long long clampTo(long long value, long long low, long long high)
    {
        return value < low ? low : (value > high ? high : value);
    }

    template<size_t Channels> void runFixedTileWith(const FixedJob& job, size_t x0, size_t x1, size_t y0, size_t y1)
    {
        const size_t rH = job.horizontalRadius;
        const size_t rV = job.verticalRadius;
        const size_t stripTexels = x1 - x0;
        const size_t rowLanes = (stripTexels * Channels + kFixedBlock - 1) / kFixedBlock * kFixedBlock;
        const size_t paddedLanes = rowLanes + Channels * 2 * rH;
        const size_t ringRows = 2 * rV + 1;

        // Scratch of this tile only; plain arrays, see above.
        uint16_t* padded = new uint16_t[paddedLanes]();
        uint16_t* ring = new uint16_t[ringRows * rowLanes]();
        uint16_t* sums = new uint16_t[rowLanes]();
        const uint16_t** window = new const uint16_t*[ringRows];
        const long long maxX = (long long)job.width - 1;
        const long long maxY = (long long)job.height - 1;

        auto ringRow = [&](long long inputRow) __attribute__((always_inline))->uint16_t*
        {
            return ring + ringSlot(inputRow, ringRows) * rowLanes;
        };

        auto filterRow = [&](long long inputRow) __attribute__((always_inline))
        {
            const uint8_t* src = job.source.row(size_t(clampTo(inputRow, 0, maxY)));
            long long first = (long long)x0 - (long long)rH;
            long long count = (long long)(stripTexels + 2 * rH);
            for (long long i = 0; i < count; ++i) {
                const uint8_t* texel = src + clampTo(first + i, 0, maxX) * 4;
                for (size_t c = 0; c < Channels; ++c)
                    padded[size_t(i) * Channels + c] = uint16_t(texel[c] << kFraction);
            }
            uint16_t* out = ringRow(inputRow);
            for (size_t c = 0; c < rowLanes; c += kFixedBlock) {
                const uint16_t* centre = padded + Channels * rH + c;
                symmetricFixedBlock(
                    out + c, centre, job.horizontal, rH, job.horizontalBias,
                    [centre](size_t k) { return centre - Channels * k; },
                    [centre](size_t k) { return centre + Channels * k; });
            }
        };

        for (long long i = (long long)y0 - (long long)rV; i < (long long)y0 + (long long)rV; ++i)
            filterRow(i);
        for (size_t y = y0; y < y1; ++y) {
            filterRow((long long)y + (long long)rV);
            for (size_t i = 0; i < ringRows; ++i)
                window[i] = ringRow((long long)y - (long long)rV + (long long)i);
            const uint16_t* const* rows = window;
            for (size_t c = 0; c < rowLanes; c += kFixedBlock)
                symmetricFixedBlock(
                    sums + c, rows[rV] + c, job.vertical, rV, job.verticalBias,
                    [rows, rV, c](size_t k) { return rows[rV - k] + c; },
                    [rows, rV, c](size_t k) { return rows[rV + k] + c; });
            uint8_t* out = job.destination.row(y) + x0 * 4;
            for (size_t n = 0; n < stripTexels; ++n) {
                uint8_t texel[4];
                for (size_t c = 0; c < Channels; ++c) {
                    unsigned v = (unsigned(sums[n * Channels + c]) + (1u << (kFraction - 1))) >> kFraction;
                    texel[c] = uint8_t(v < 255 ? v : 255);
                }
                if constexpr (Channels == 3) {
                    texel[3] = 255;
                } else {
                    // Rounding apart, a colour never exceeds its alpha; keep the texel a valid premultiplied one.
                    for (size_t c = 0; c < 3; ++c)
                        texel[c] = texel[c] < texel[3] ? texel[c] : texel[3];
                }
                __builtin_memcpy(out + n * 4, texel, 4);
            }
        }
        delete[] window;
        delete[] sums;
        delete[] ring;
        delete[] padded;
    }

    void runFixedTileAvx2(const FixedJob& job, size_t x0, size_t x1, size_t y0, size_t y1, bool opaque)
    {
        if (opaque)
            runFixedTileWith<3>(job, x0, x1, y0, y1);
        else
            runFixedTileWith<4>(job, x0, x1, y0, y1);
    }

#pragma GCC diagnostic pop
#pragma GCC pop_options

    void runFixedTile(const FixedJob& job, size_t x0, size_t x1, size_t y0, size_t y1)
    {
        long long rH = (long long)job.horizontalRadius;
        long long rV = (long long)job.verticalRadius;
        bool opaque
            = tileIsOpaque(job.source, (long long)x0 - rH, (long long)x1 + rH, (long long)y0 - rV, (long long)y1 + rV);
        runFixedTileAvx2(job, x0, x1, y0, y1, opaque);
    }
#else
    constexpr bool kHaveFixedPoint = false;
    bool processorHasAvx2()
    {
        return false;
    }
    void runFixedTile(const FixedJob&, size_t, size_t, size_t, size_t)
    {
    }
#endif

} // namespace

base::Expected<void> convolveSeparable(const Texture& source, Texture& destination,
    const std::vector<float>& horizontalHalf, const std::vector<float>& verticalHalf, Threading threading,
    Arithmetic fixedPoint)
{
    if (source.width() != destination.width() || source.height() != destination.height())
        return base::makeError(base::ErrorCode::InvalidArgument, "source and destination sizes differ");
    if (source.pixelFormat() != destination.pixelFormat())
        return base::makeError(base::ErrorCode::InvalidArgument, "source and destination pixel formats differ");
    if (horizontalHalf.empty() || verticalHalf.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "empty convolution kernel");

    Job job { source, destination, horizontalHalf, verticalHalf, source.width(), source.height() };
    // Wide kernels keep 2r + 1 rows per strip; narrower strips keep that ring within a few megabytes.
    size_t ringBudgetTexels = kRingBudgetBytes / (16 * (2 * (verticalHalf.size() - 1) + 1));
    size_t stripLimit = std::clamp<size_t>(ringBudgetTexels / 16 * 16, 64, kStripTexels);
    size_t strips = (job.width + stripLimit - 1) / stripLimit;
    size_t stripWidth = roundUp((job.width + strips - 1) / strips, 16);
    // Enough tasks to keep every thread busy, but bands as tall as that allows: each band filters 2r
    // rows more than it writes.
    size_t threads = base::parallelForThreadCount();
    size_t bandsWanted = (3 * threads + strips - 1) / strips;
    size_t bandRows = std::max(kMinimumBandRows, 4 * (verticalHalf.size() - 1));
    size_t bands = std::clamp<size_t>(bandsWanted, 1, std::max<size_t>(1, job.height / bandRows));
    size_t bandHeight = (job.height + bands - 1) / bands;
    std::optional<FixedKernel> horizontalFixed;
    std::optional<FixedKernel> verticalFixed;
    if (fixedPoint == Arithmetic::FixedPoint) {
        horizontalFixed = fixedKernel(horizontalHalf);
        verticalFixed = fixedKernel(verticalHalf);
    }
    std::optional<FixedJob> fixedJob;
    if (kHaveFixedPoint && processorHasAvx2() && horizontalFixed && verticalFixed)
        fixedJob.emplace(FixedJob { source, destination, horizontalFixed->weights.data(),
            horizontalFixed->weights.size() - 1, horizontalFixed->bias, verticalFixed->weights.data(),
            verticalFixed->weights.size() - 1, verticalFixed->bias, job.width, job.height });
    parallelBands(
        strips * bands, 1,
        [&](size_t begin, size_t end) {
            for (size_t task = begin; task < end; ++task) {
                size_t strip = task % strips;
                size_t band = task / strips;
                size_t x0 = strip * stripWidth;
                size_t x1 = std::min(job.width, x0 + stripWidth);
                size_t y0 = band * bandHeight;
                size_t y1 = std::min(job.height, y0 + bandHeight);
                if (x0 >= x1 || y0 >= y1)
                    continue;
                if (fixedJob)
                    runFixedTile(*fixedJob, x0, x1, y0, y1);
                else
                    runTile(job, x0, x1, y0, y1);
            }
        },
        threading);
    return {};
}

} // namespace metal
