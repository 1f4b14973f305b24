// Stylise kernels: toon, vignette, sharpen, Sobel edges, sketch, threshold sketch, crosshatch, halftone,
// pixellate, polar pixellate, polka dots, Kuwahara and the 3x3 convolution. Neighbourhoods are read with
// clamped edges.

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

    // Runs body(x, y) -> Rgba straight over the region and stores the results.
    template<typename Body> void forEachTexel(const KernelArgs& args, GridRegion region, Body body)
    {
        storeEachTexel<storeStraight>(args, region, [&](uint32_t x, uint32_t y) { return body(long(x), long(y)); });
    }

    float luminanceAt(const Texture& texture, long x, long y, Layout layout)
    {
        return luminance(loadStraightClamped(texture, x, y, layout));
    }

    // Magnitude of the Sobel gradient of the luminance around (x, y).
    float sobelMagnitude(const Texture& texture, long x, long y, Layout layout)
    {
        float tl = luminanceAt(texture, x - 1, y - 1, layout);
        float t = luminanceAt(texture, x, y - 1, layout);
        float tr = luminanceAt(texture, x + 1, y - 1, layout);
        float l = luminanceAt(texture, x - 1, y, layout);
        float r = luminanceAt(texture, x + 1, y, layout);
        float bl = luminanceAt(texture, x - 1, y + 1, layout);
        float b = luminanceAt(texture, x, y + 1, layout);
        float br = luminanceAt(texture, x + 1, y + 1, layout);
        float gx = -tl - 2.f * l - bl + tr + 2.f * r + br;
        float gy = -tl - 2.f * t - tr + bl + 2.f * b + br;
        return std::sqrt(gx * gx + gy * gy);
    }

    // Posterised colours with black outlines where the edge magnitude reaches `threshold`.
    void toonKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float threshold = args.value<float>(0);
        float levels = std::max(args.value<float>(1), 1.f);
        forEachTexel(args, region, [&](long x, long y) {
            Rgba c = loadStraightClamped(in, x, y, layout);
            float keep = sobelMagnitude(in, x, y, layout) < threshold ? 1.f : 0.f;
            auto quantise = [&](float v) { return std::floor(v * levels + 0.5f) / levels * keep; };
            return Rgba { quantise(c.r), quantise(c.g), quantise(c.b), c.a };
        });
    }

    // Darkens toward `color` with the distance from `center` (fractions of the picture), from none at `start`
    // to full at `end`.
    void vignetteKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        Float2 centre = args.value<Float2>(0);
        Float4 color = args.value<Float4>(1);
        float start = args.value<float>(2);
        float end = args.value<float>(3);
        float invWidth = 1.f / float(args.output().width());
        float invHeight = 1.f / float(args.output().height());
        forEachTexel(args, region, [&](long x, long y) {
            Rgba c = loadStraightClamped(in, x, y, layout);
            float dx = (float(x) + 0.5f) * invWidth - centre.x;
            float dy = (float(y) + 0.5f) * invHeight - centre.y;
            float amount = smoothstep(start, end, std::sqrt(dx * dx + dy * dy));
            return Rgba { mix(c.r, color.x, amount), mix(c.g, color.y, amount), mix(c.b, color.z, amount), c.a };
        });
    }

    // Boosts each texel against its four neighbours by `sharpeness`; 0 leaves the picture unchanged.
    void sharpenKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float amount = args.value<float>(0);
        forEachTexel(args, region, [&](long x, long y) {
            Rgba c = loadStraightClamped(in, x, y, layout);
            if (amount == 0.f)
                return c;
            Rgba l = loadStraightClamped(in, x - 1, y, layout);
            Rgba r = loadStraightClamped(in, x + 1, y, layout);
            Rgba t = loadStraightClamped(in, x, y - 1, layout);
            Rgba b = loadStraightClamped(in, x, y + 1, layout);
            float centre = 1.f + 4.f * amount;
            return Rgba { c.r * centre - amount * (l.r + r.r + t.r + b.r),
                c.g * centre - amount * (l.g + r.g + t.g + b.g), c.b * centre - amount * (l.b + r.b + t.b + b.b), c.a };
        });
    }

    // Grey edge picture: the Sobel magnitude times `edgeStrength`.
    void sobelEdgeDetectionKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float strength = args.value<float>(0);
        forEachTexel(args, region, [&](long x, long y) {
            float v = sobelMagnitude(in, x, y, layout) * strength;
            return Rgba { v, v, v, loadStraightClamped(in, x, y, layout).a };
        });
    }

    // The same over whole rows: the three luminance rows are made once per output row.
    VANTOR_KERNEL_CLONES void sobelEdgeDetectionOptimised(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Texture& out = args.output();
        if (in.width() != out.width() || in.height() != out.height()) {
            sobelEdgeDetectionKernel(args, region);
            return;
        }
        float strength = args.value<float>(0);
        size_t width = region.x1 - region.x0;
        PaddedRow above, row, below;
        Layout outLayout = layoutOf(out);
        Chunk chunk;
        std::vector<float> magnitude(width);
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            above.load(in, long(y) - 1, 1);
            row.load(in, long(y), 1);
            below.load(in, long(y) + 1, 1);
            // Texel x sits at index x + 1 of each plane.
            const float* t = above.luminance() + region.x0;
            const float* m = row.luminance() + region.x0;
            const float* b = below.luminance() + region.x0;
            float* __restrict out = magnitude.data();
            for (size_t x = 0; x < width; ++x) {
                float gx = -t[x] - 2.f * m[x] - b[x] + t[x + 2] + 2.f * m[x + 2] + b[x + 2];
                float gy = -t[x] - 2.f * t[x + 1] - t[x + 2] + b[x] + 2.f * b[x + 1] + b[x + 2];
                out[x] = std::sqrt(gx * gx + gy * gy) * strength;
            }
            const float* alpha = row.premultiplied(3) + 1 + region.x0;
            uint8_t* dst = args.output().row(y);
            for (size_t x0 = 0; x0 < width; x0 += kChunk) {
                auto count = uint32_t(std::min<size_t>(kChunk, width - x0));
                for (uint32_t i = 0; i < kChunk; ++i) {
                    size_t x = std::min(x0 + i, width - 1);
                    chunk.r[i] = chunk.g[i] = chunk.b[i] = magnitude[x];
                    chunk.a[i] = alpha[x];
                }
                storeChunk(chunk, count, outLayout, dst + (region.x0 + x0) * 4);
            }
        }
    }

    // Grey by the edge magnitude times `strength` (buffer 0), as grey(edge) gives it, keeping each texel's alpha.
    template<typename Grey> void edgeGreyKernel(const KernelArgs& args, GridRegion region, Grey grey)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float strength = args.value<float>(0);
        forEachTexel(args, region, [&](long x, long y) {
            float v = grey(sobelMagnitude(in, x, y, layout) * strength);
            return Rgba { v, v, v, loadStraightClamped(in, x, y, layout).a };
        });
    }

    // Dark lines on white: one minus the edge magnitude.
    void sketchKernel(const KernelArgs& args, GridRegion region)
    {
        edgeGreyKernel(args, region, [](float edge) { return 1.f - edge; });
    }

    // Black where the edge magnitude reaches `threshold`, white elsewhere.
    void thresholdSketchKernel(const KernelArgs& args, GridRegion region)
    {
        float threshold = args.value<float>(1);
        edgeGreyKernel(args, region, [threshold](float edge) { return edge >= threshold ? 0.f : 1.f; });
    }

    // Diagonal hatching, more layers of it the darker the texel. Spacing and line width are fractions of the
    // picture's width.
    void crosshatchKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float spacing = args.value<float>(0);
        float lineWidth = args.value<float>(1);
        float invWidth = 1.f / float(args.output().width());
        forEachTexel(args, region, [&](long x, long y) {
            Rgba c = loadStraightClamped(in, x, y, layout);
            if (!(spacing > 0.f))
                return Rgba { 1, 1, 1, c.a };
            float u = (float(x) + 0.5f) * invWidth;
            float v = (float(y) + 0.5f) * invWidth;
            float l = luminance(c);
            auto onLine = [&](float position) {
                float m = std::fmod(position, spacing);
                if (m < 0.f)
                    m += spacing;
                return m <= lineWidth;
            };
            bool black = (l < 1.f && onLine(u + v)) || (l < 0.75f && onLine(u - v))
                || (l < 0.5f && onLine(u + v - spacing * 0.5f)) || (l < 0.3f && onLine(u - v - spacing * 0.5f));
            float shade = black ? 0.f : 1.f;
            return Rgba { shade, shade, shade, c.a };
        });
    }

    // The cell (a square of `fractionalWidth` times the picture's width) that holds (x, y), and its centre.
    struct Cell {
        float size;
        float centreX;
        float centreY;
    };
    Cell cellAt(float fractionalWidth, const Texture& out, long x, long y)
    {
        float size = std::max(fractionalWidth * float(out.width()), 1.f);
        float cx = (std::floor((float(x) + 0.5f) / size) + 0.5f) * size;
        float cy = (std::floor((float(y) + 0.5f) / size) + 0.5f) * size;
        return { size, cx, cy };
    }

    Rgba straightSample(const Texture& texture, float x, float y, Layout layout)
    {
        return straight(samplePremultiplied(texture, x, y, Edge::Clamp, layout));
    }

    // Black dots on white, one per cell, larger where the cell's centre is darker.
    void halftoneKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float fraction = args.value<float>(0);
        forEachTexel(args, region, [&](long x, long y) {
            Cell cell = cellAt(fraction, args.output(), x, y);
            Rgba centre = straightSample(in, cell.centreX, cell.centreY, layout);
            float radius = (1.f - luminance(centre)) * cell.size * 0.70710678f;
            float dx = float(x) + 0.5f - cell.centreX;
            float dy = float(y) + 0.5f - cell.centreY;
            float ink = 1.f - smoothstep(radius - 0.5f, radius + 0.5f, std::sqrt(dx * dx + dy * dy));
            float v = 1.f - ink;
            return Rgba { v, v, v, loadStraightClamped(in, x, y, layout).a };
        });
    }

    // Each cell takes the colour at its centre; cells of one texel or less copy the picture.
    void pixellateKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float fraction = args.value<float>(0);
        bool copy = fraction * float(args.output().width()) <= 1.f;
        forEachTexel(args, region, [&](long x, long y) {
            if (copy)
                return loadStraightClamped(in, x, y, layout);
            Cell cell = cellAt(fraction, args.output(), x, y);
            return loadStraightClamped(in, long(std::floor(cell.centreX)), long(std::floor(cell.centreY)), layout);
        });
    }

    // Cells in polar coordinates about `center` (fractions of the picture): `pixelSize.width` is the radial
    // step as a fraction of the picture's width, `pixelSize.height` the angular step in radians. A step of 0
    // leaves that direction unquantised, so (0, 0) copies the picture.
    void polarPixellateKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        Float2 size = args.value<Float2>(0);
        Float2 centre = args.value<Float2>(1);
        float width = float(args.output().width());
        float centreX = centre.x * width;
        float centreY = centre.y * float(args.output().height());
        forEachTexel(args, region, [&](long x, long y) {
            if (!(size.x > 0.f) && !(size.y > 0.f))
                return loadStraightClamped(in, x, y, layout);
            float dx = float(x) + 0.5f - centreX;
            float dy = float(y) + 0.5f - centreY;
            float radius = std::sqrt(dx * dx + dy * dy);
            float angle = std::atan2(dy, dx);
            if (size.x > 0.f) {
                float step = size.x * width;
                radius = (std::floor(radius / step) + 0.5f) * step;
            }
            if (size.y > 0.f)
                angle = (std::floor(angle / size.y) + 0.5f) * size.y;
            return straightSample(in, centreX + radius * std::cos(angle), centreY + radius * std::sin(angle), layout);
        });
    }

    // A dot per cell in the colour of the cell's centre, `dotScaling` of the cell wide, on black.
    void polkaDotKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float fraction = args.value<float>(0);
        float scaling = args.value<float>(1);
        forEachTexel(args, region, [&](long x, long y) {
            Cell cell = cellAt(fraction, args.output(), x, y);
            Rgba centre = straightSample(in, cell.centreX, cell.centreY, layout);
            float dx = float(x) + 0.5f - cell.centreX;
            float dy = float(y) + 0.5f - cell.centreY;
            float radius = scaling * cell.size * 0.5f;
            float inside = 1.f - smoothstep(radius - 0.5f, radius + 0.5f, std::sqrt(dx * dx + dy * dy));
            return Rgba { centre.r * inside, centre.g * inside, centre.b * inside, centre.a };
        });
    }

    // Kuwahara: the mean of whichever of the four (radius + 1)-square quadrants around the texel varies least.
    // Radius 0 copies the picture.
    void kuwaharaKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        // A radius beyond the picture reads nothing new: every quadrant already reaches the clamped border.
        long radius = long(std::clamp<int64_t>(args.value<int64_t>(0), 0, int64_t(std::max(in.width(), in.height()))));
        forEachTexel(args, region, [&](long x, long y) {
            if (radius == 0)
                return loadStraightClamped(in, x, y, layout);
            const long signs[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
            float bestVariance = 1e30f;
            Rgba best { 0, 0, 0, 0 };
            float count = float((radius + 1) * (radius + 1));
            for (const auto& sign : signs) {
                double sum[3] = { 0, 0, 0 };
                double squares[3] = { 0, 0, 0 };
                double alpha = 0;
                for (long j = 0; j <= radius; ++j) {
                    for (long i = 0; i <= radius; ++i) {
                        Rgba c = loadStraightClamped(in, x + sign[0] * i, y + sign[1] * j, layout);
                        sum[0] += c.r;
                        sum[1] += c.g;
                        sum[2] += c.b;
                        squares[0] += double(c.r) * c.r;
                        squares[1] += double(c.g) * c.g;
                        squares[2] += double(c.b) * c.b;
                        alpha += c.a;
                    }
                }
                double variance = 0;
                for (int k = 0; k < 3; ++k) {
                    double mean = sum[k] / count;
                    variance += squares[k] / count - mean * mean;
                }
                if (float(variance) < bestVariance) {
                    bestVariance = float(variance);
                    best
                        = { float(sum[0] / count), float(sum[1] / count), float(sum[2] / count), float(alpha / count) };
                }
            }
            return best;
        });
    }

    // The 3x3 convolution of the colour (alpha stays): column c of the matrix weighs the texels at x + c - 1,
    // its rows 0..2 those at y - 1 .. y + 1. The identity matrix copies the picture.
    void convolution3x3Kernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        Matrix3x3 m = args.value<Matrix3x3>(0);
        forEachTexel(args, region, [&](long x, long y) {
            Rgba sum { 0, 0, 0, 0 };
            for (long column = 0; column < 3; ++column) {
                const float weights[3] = { m.columns[column].x, m.columns[column].y, m.columns[column].z };
                for (long row = 0; row < 3; ++row) {
                    float w = weights[row];
                    if (w == 0.f)
                        continue;
                    Rgba c = loadStraightClamped(in, x + column - 1, y + row - 1, layout);
                    sum.r += w * c.r;
                    sum.g += w * c.g;
                    sum.b += w * c.b;
                }
            }
            sum.a = loadStraightClamped(in, x, y, layout).a;
            return sum;
        });
    }

} // namespace

void registerStyliseKernels(metal::Library& library)
{
    library.registerFunction(plainKernel("toonKernel", { 1 }, { 4, 4 }, &toonKernel));
    library.registerFunction(plainKernel("vignetteKernel", { 1 }, { 8, 16, 4, 4 }, &vignetteKernel));
    library.registerFunction(plainKernel("sharpenKernel", { 1 }, { 4 }, &sharpenKernel));
    library.registerFunction(
        plainKernel("sobelEdgeDetectionKernel", { 1 }, { 4 }, &sobelEdgeDetectionKernel, &sobelEdgeDetectionOptimised));
    library.registerFunction(plainKernel("sketchKernel", { 1 }, { 4 }, &sketchKernel));
    library.registerFunction(plainKernel("thresholdSketchKernel", { 1 }, { 4, 4 }, &thresholdSketchKernel));
    library.registerFunction(plainKernel("crosshatchKernel", { 1 }, { 4, 4 }, &crosshatchKernel));
    library.registerFunction(plainKernel("halftoneKernel", { 1 }, { 4 }, &halftoneKernel));
    library.registerFunction(plainKernel("pixellateKernel", { 1 }, { 4 }, &pixellateKernel));
    library.registerFunction(plainKernel("polarPixellateKernel", { 1 }, { 8, 8 }, &polarPixellateKernel));
    library.registerFunction(plainKernel("polkaDotKernel", { 1 }, { 4, 4 }, &polkaDotKernel));
    library.registerFunction(plainKernel("kuwaharaKernel", { 1 }, { 8 }, &kuwaharaKernel));
    library.registerFunction(plainKernel("convolution3x3Kernel", { 1 }, { 48 }, &convolution3x3Kernel));
}

} // namespace gpu::kernels
