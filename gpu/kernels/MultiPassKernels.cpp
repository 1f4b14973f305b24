// Passes of the multi-pass filters: the bilateral blur step, erosion and dilation steps (plain and RGBA),
// and the combinations of the unsharp mask, the tilt shift and the beauty filter.

// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include <cmath>

#include "gpu/kernels/KernelParameters.h"
#include "gpu/kernels/KernelRegistration.h"
#include "gpu/kernels/PaddedRow.h"

namespace gpu::kernels {

namespace {

    // Spatial weights of the nine bilateral taps (a Gaussian of sigma 2 taps).
    constexpr float kBilateralSpatial[5] = { 1.f, 0.8824969f, 0.6065307f, 0.3246525f, 0.1353353f };

    // One step of an edge-preserving blur: nine taps `stepOffsetX`, `stepOffsetY` texels apart along a line,
    // each weighted by its distance and by how close its colour is to the centre's: the colour weight is
    // 1 - (d f)^2 for a colour distance d and `distanceNormalizationFactor` f, and 0 from d f = 1 on (squared, so
    // no square root is needed per tap). Offsets (0, 0) copy the picture; a factor of 0 is a plain blur.
    void bilateralBlurKernel(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, layout, outLayout] = oneToOne(args);
        float factor = args.value<float>(0);
        float factorSquared = factor * factor;
        float stepX = args.value<float>(1);
        float stepY = args.value<float>(2);
        bool whole = stepX == std::floor(stepX) && stepY == std::floor(stepY);
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            uint8_t* dst = out.row(y);
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                Rgba centre = loadPremultipliedClamped(in, long(x), long(y), layout);
                Rgba centreStraight = straight(centre);
                Rgba sum { 0, 0, 0, 0 };
                float total = 0;
                for (int k = -4; k <= 4; ++k) {
                    Rgba p;
                    if (k == 0) {
                        p = centre;
                    } else if (whole) {
                        p = loadPremultipliedClamped(in, long(x) + long(stepX) * k, long(y) + long(stepY) * k, layout);
                    } else {
                        p = samplePremultiplied(in, float(x) + 0.5f + stepX * float(k),
                            float(y) + 0.5f + stepY * float(k), Edge::Clamp, layout);
                    }
                    Rgba s = straight(p);
                    float dr = s.r - centreStraight.r, dg = s.g - centreStraight.g, db = s.b - centreStraight.b;
                    float closeness = 1.f - std::min((dr * dr + dg * dg + db * db) * factorSquared, 1.f);
                    float w = kBilateralSpatial[k < 0 ? -k : k] * closeness;
                    sum.r += w * p.r;
                    sum.g += w * p.g;
                    sum.b += w * p.b;
                    sum.a += w * p.a;
                    total += w;
                }
                sum = { sum.r / total, sum.g / total, sum.b / total, sum.a / total };
                storePremultiplied(dst + size_t(x) * 4, sum, outLayout);
            }
        }
    }

    // Adds one tap across a row: straight colours tap[0..2] weighed against the centre's, premultiplied colours
    // tap[3..6] summed into r, g, b, a, weights into total. Kept out of line so the compiler knows the sums do
    // not overlap the planes it reads, and vectorises the loop.
    [[gnu::noinline]] VANTOR_KERNEL_CLONES void addBilateralTap(size_t width, float spatial, float factorSquared,
        const float* const* tap, const float* const* centre, float* __restrict r, float* __restrict g,
        float* __restrict b, float* __restrict a, float* __restrict total)
    {
        const float* __restrict sr = tap[0];
        const float* __restrict sg = tap[1];
        const float* __restrict sb = tap[2];
        const float* __restrict pr = tap[3];
        const float* __restrict pg = tap[4];
        const float* __restrict pb = tap[5];
        const float* __restrict pa = tap[6];
        const float* __restrict cr = centre[0];
        const float* __restrict cg = centre[1];
        const float* __restrict cb = centre[2];
        for (size_t x = 0; x < width; ++x) {
            float er = sr[x] - cr[x], eg = sg[x] - cg[x], eb = sb[x] - cb[x];
            float distance = (er * er + eg * eg + eb * eb) * factorSquared;
            distance = distance < 1.f ? distance : 1.f;
            float w = spatial * (1.f - distance);
            r[x] += w * pr[x];
            g[x] += w * pg[x];
            b[x] += w * pb[x];
            a[x] += w * pa[x];
            total[x] += w;
        }
    }

    // The same step over whole rows: the nine tap rows are turned into float planes once per output row, and
    // each tap is added across the row in a loop the compiler vectorises. Steps that are not whole texels, or
    // longer than the picture, take the reference path.
    VANTOR_KERNEL_CLONES void bilateralBlurOptimised(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Texture& out = args.output();
        float factor = args.value<float>(0);
        float factorSquared = factor * factor;
        float stepX = args.value<float>(1);
        float stepY = args.value<float>(2);
        bool whole = stepX == std::floor(stepX) && stepY == std::floor(stepY);
        if (!whole || std::abs(stepX) * 4 > float(in.width()) || std::abs(stepY) * 4 > float(in.height())
            || in.width() != out.width() || in.height() != out.height()) {
            bilateralBlurKernel(args, region);
            return;
        }
        long dx = long(stepX);
        long dy = long(stepY);
        size_t padding = size_t(std::abs(dx)) * 4;
        size_t width = region.x1 - region.x0;
        // A row is converted once and kept while later output rows still need it: the taps of one output row
        // span 8 |dy| + 1 rows, so that many slots, indexed by row modulo their count, never collide.
        size_t slots = size_t(8 * std::abs(dy) + 1);
        std::vector<PaddedRow> cache(slots);
        const PaddedRow* rows[9];
        std::vector<float> sums[4];
        for (auto& plane : sums)
            plane.resize(width);
        std::vector<float> total(width);
        Layout outLayout = layoutOf(out);
        Chunk chunk;
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            for (int k = -4; k <= 4; ++k) {
                long sourceRow = long(y) + dy * k;
                auto slot = size_t(((sourceRow % long(slots)) + long(slots)) % long(slots));
                cache[slot].load(in, sourceRow, padding);
                rows[k + 4] = &cache[slot];
            }
            const PaddedRow& centreRow = *rows[4];
            size_t base = padding + region.x0;
            const float* cr = centreRow.straight(0) + base;
            const float* cg = centreRow.straight(1) + base;
            const float* cb = centreRow.straight(2) + base;
            std::fill(total.begin(), total.end(), 0.f);
            for (auto& plane : sums)
                std::fill(plane.begin(), plane.end(), 0.f);
            for (int k = -4; k <= 4; ++k) {
                const PaddedRow& row = *rows[k + 4];
                long shift = dx * k;
                const float* tap[7]
                    = { row.straight(0) + base + shift, row.straight(1) + base + shift, row.straight(2) + base + shift,
                          row.premultiplied(0) + base + shift, row.premultiplied(1) + base + shift,
                          row.premultiplied(2) + base + shift, row.premultiplied(3) + base + shift };
                const float* centre[3] = { cr, cg, cb };
                addBilateralTap(width, kBilateralSpatial[k < 0 ? -k : k], factorSquared, tap, centre, sums[0].data(),
                    sums[1].data(), sums[2].data(), sums[3].data(), total.data());
            }
            uint8_t* dst = out.row(y);
            for (size_t x0 = 0; x0 < width; x0 += kChunk) {
                auto count = uint32_t(std::min<size_t>(kChunk, width - x0));
                for (uint32_t i = 0; i < kChunk; ++i) {
                    size_t x = std::min(x0 + i, width - 1);
                    float inverse = 1.f / total[x];
                    float alpha = sums[3][x] * inverse;
                    float unpremultiply = alpha > 0.f ? 1.f / alpha : 0.f;
                    chunk.r[i] = sums[0][x] * inverse * unpremultiply;
                    chunk.g[i] = sums[1][x] * inverse * unpremultiply;
                    chunk.b[i] = sums[2][x] * inverse * unpremultiply;
                    chunk.a[i] = alpha;
                }
                storeChunk(chunk, count, outLayout, dst + (region.x0 + x0) * 4);
            }
        }
    }

    enum class Extreme {
        Minimum,
        Maximum,
    };
    enum class Channels {
        // The whole texel whose luminance is the extreme.
        Luminance,
        // Each channel's own extreme.
        Each,
    };

    // One axis of erosion (minimum) or dilation (maximum) over `pixelRadius` texels on each side, horizontal
    // unless `vertical`. Radius 0 copies the picture.
    template<Extreme extreme, Channels channels> void morphologyKernel(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, layout, outLayout] = oneToOne(args);
        // Beyond the picture's size a wider window reads only repeated border texels.
        long radius = long(std::clamp<int64_t>(args.value<int64_t>(0), 0, int64_t(std::max(in.width(), in.height()))));
        bool vertical = args.bytes(1).at(0) != 0;
        auto better = [](float candidate, float current) {
            return extreme == Extreme::Minimum ? candidate < current : candidate > current;
        };
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            uint8_t* dst = out.row(y);
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                Rgba best = loadPremultipliedClamped(in, long(x), long(y), layout);
                float bestLuminance = luminance(straight(best));
                for (long k = -radius; k <= radius; ++k) {
                    if (k == 0)
                        continue;
                    Rgba p = vertical ? loadPremultipliedClamped(in, long(x), long(y) + k, layout)
                                      : loadPremultipliedClamped(in, long(x) + k, long(y), layout);
                    if constexpr (channels == Channels::Each) {
                        best.r = better(p.r, best.r) ? p.r : best.r;
                        best.g = better(p.g, best.g) ? p.g : best.g;
                        best.b = better(p.b, best.b) ? p.b : best.b;
                        best.a = better(p.a, best.a) ? p.a : best.a;
                    } else {
                        float l = luminance(straight(p));
                        if (better(l, bestLuminance)) {
                            best = p;
                            bestLuminance = l;
                        }
                    }
                }
                storePremultiplied(dst + size_t(x) * 4, best, outLayout);
            }
        }
    }

    // input * intensity + blurred * (1 - intensity): texture 1 the blurred picture, texture 2 the input;
    // intensity 1 gives the input back.
    Rgba unsharpMask(const Rgba* inputs, float intensity)
    {
        const Rgba& blurred = inputs[0];
        const Rgba& sharp = inputs[1];
        return { mix(blurred.r, sharp.r, intensity), mix(blurred.g, sharp.g, intensity),
            mix(blurred.b, sharp.b, intensity), sharp.a };
    }

    // Sharp between `topFocusLevel` and `bottomFocusLevel` (fractions of the height), blurred (texture 1)
    // beyond them, with a transition `focusFallOffRate` tall; texture 2 is the input.
    struct TiltShift {
        float top;
        float bottom;
        float fallOff;
        float invHeight;
        explicit TiltShift(const KernelArgs& args)
            : top(args.value<float>(0))
            , bottom(args.value<float>(1))
            , fallOff(args.value<float>(2))
            , invHeight(1.f / float(args.output().height()))
        {
        }
        Rgba operator()(const Rgba* inputs, uint32_t, uint32_t y) const
        {
            float v = (float(y) + 0.5f) * invHeight;
            float blur = 1.f - smoothstep(top - fallOff, top, v) + smoothstep(bottom, bottom + fallOff, v);
            return mix(inputs[1], inputs[0], clamp01(blur));
        }
    };

    // Smooths where there are no edges: texture 1 the smoothed picture, 2 the edge picture, 3 the input, mixed
    // by `smoothDegree` times the absence of edges; 0 gives the input back.
    Rgba beautyCombination(const Rgba* inputs, float smoothDegree)
    {
        const Rgba& smooth = inputs[0];
        const Rgba& input = inputs[2];
        float edge = clamp01(luminance(inputs[1]));
        float amount = smoothDegree * (1.f - edge);
        return { mix(input.r, smooth.r, amount), mix(input.g, smooth.g, amount), mix(input.b, smooth.b, amount),
            input.a };
    }

} // namespace

void registerMultiPassKernels(metal::Library& library)
{
    library.registerFunction(
        plainKernel("bilateralBlurKernel", { 1 }, { 4, 4, 4 }, &bilateralBlurKernel, &bilateralBlurOptimised));
    library.registerFunction(
        plainKernel("erosionKernel", { 1 }, { 8, 1 }, &morphologyKernel<Extreme::Minimum, Channels::Luminance>));
    library.registerFunction(
        plainKernel("dilationKernel", { 1 }, { 8, 1 }, &morphologyKernel<Extreme::Maximum, Channels::Luminance>));
    library.registerFunction(
        plainKernel("rgbaErosionKernel", { 1 }, { 8, 1 }, &morphologyKernel<Extreme::Minimum, Channels::Each>));
    library.registerFunction(
        plainKernel("rgbaDilationKernel", { 1 }, { 8, 1 }, &morphologyKernel<Extreme::Maximum, Channels::Each>));
    library.registerFunction(combineKernel<2, FunctionCombiner<unsharpMask>>("unsharpMaskKernel", { 4 }));
    library.registerFunction(combineKernel<2, TiltShift>("tiltShiftKernel", { 4, 4, 4 }));
    library.registerFunction(combineKernel<3, FunctionCombiner<beautyCombination>>("beautyCombinationKernel", { 4 }));
}

} // namespace gpu::kernels
