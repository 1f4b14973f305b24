// Geometry kernels: resize, rotate, crop, affine transform and flip. Each reads texture 1 and fills the
// whole output; sampling is bilinear on premultiplied texels.

// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include <cmath>
#include <vector>

#include "gpu/kernels/KernelParameters.h"
#include "gpu/kernels/KernelRegistration.h"

namespace gpu::kernels {

namespace {

    // The input texels that make one output texel along one axis, and their weights (summing to 1): the
    // texels the output texel's footprint covers when shrinking, the two nearest when enlarging.
    struct AxisTaps {
        std::vector<uint32_t> first;
        std::vector<uint32_t> count;
        std::vector<uint32_t> offset;
        std::vector<float> weights;

        AxisTaps(size_t inputSize, size_t outputSize, size_t begin, size_t end)
        {
            double scale = double(inputSize) / double(outputSize);
            for (size_t o = begin; o < end; ++o) {
                offset.push_back(uint32_t(weights.size()));
                if (scale >= 1.0) {
                    double from = double(o) * scale;
                    double to = std::min(double(o + 1) * scale, double(inputSize));
                    auto i0 = size_t(std::floor(from));
                    auto i1 = std::min(inputSize, size_t(std::ceil(to)));
                    first.push_back(uint32_t(i0));
                    count.push_back(uint32_t(i1 - i0));
                    for (size_t i = i0; i < i1; ++i) {
                        double overlap = std::min(double(i + 1), to) - std::max(double(i), from);
                        weights.push_back(float(std::max(overlap, 0.0) / (to - from)));
                    }
                } else {
                    double centre = (double(o) + 0.5) * scale - 0.5;
                    double floorCentre = std::floor(centre);
                    double t = centre - floorCentre;
                    auto clampIndex = [&](double i) { return uint32_t(std::clamp(i, 0.0, double(inputSize - 1))); };
                    uint32_t a = clampIndex(floorCentre);
                    uint32_t b = clampIndex(floorCentre + 1);
                    first.push_back(a);
                    count.push_back(b > a ? 2 : 1);
                    if (b > a) {
                        weights.push_back(float(1 - t));
                        weights.push_back(float(t));
                    } else {
                        weights.push_back(1.f);
                    }
                }
            }
        }
    };

    // Resizes texture 1 to the output's size. Reference: each output texel sums its input footprint directly.
    void resizeReference(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, inLayout, outLayout] = oneToOne(args);
        AxisTaps columns(in.width(), out.width(), region.x0, region.x1);
        AxisTaps rows(in.height(), out.height(), region.y0, region.y1);
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            size_t ry = y - region.y0;
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                size_t rx = x - region.x0;
                Rgba sum { 0, 0, 0, 0 };
                for (uint32_t j = 0; j < rows.count[ry]; ++j) {
                    float wy = rows.weights[rows.offset[ry] + j];
                    for (uint32_t i = 0; i < columns.count[rx]; ++i) {
                        float w = wy * columns.weights[columns.offset[rx] + i];
                        Rgba c = loadPremultipliedClamped(
                            in, long(columns.first[rx] + i), long(rows.first[ry] + j), inLayout);
                        sum.r += w * c.r;
                        sum.g += w * c.g;
                        sum.b += w * c.b;
                        sum.a += w * c.a;
                    }
                }
                storePremultiplied(out.row(y) + size_t(x) * 4, sum, outLayout);
            }
        }
    }

    // Separable form: the rows of each output row's footprint are summed into one float row first, then each
    // output texel sums its columns of that row.
    VANTOR_KERNEL_CLONES void resizeOptimised(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, inLayout, outLayout] = oneToOne(args);
        AxisTaps columns(in.width(), out.width(), region.x0, region.x1);
        AxisTaps rows(in.height(), out.height(), region.y0, region.y1);
        // Only the input columns this region's taps touch are summed.
        uint32_t columnBegin = columns.first.front();
        uint32_t columnEnd = columns.first.back() + columns.count.back();
        size_t floats = size_t(columnEnd - columnBegin) * 4;
        std::vector<float> line(floats);
        constexpr float k = 1.f / 255.f;
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            size_t ry = y - region.y0;
            std::fill(line.begin(), line.end(), 0.f);
            for (uint32_t j = 0; j < rows.count[ry]; ++j) {
                float w = rows.weights[rows.offset[ry] + j] * k;
                const uint8_t* src = in.row(rows.first[ry] + j) + size_t(columnBegin) * 4;
                float* __restrict dst = line.data();
                for (size_t i = 0; i < floats; ++i)
                    dst[i] += w * float(src[i]);
            }
            uint8_t* dstRow = out.row(y);
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                size_t rx = x - region.x0;
                const float* taps = columns.weights.data() + columns.offset[rx];
                const float* p = line.data() + size_t(columns.first[rx] - columnBegin) * 4;
                float sum[4] = { 0, 0, 0, 0 };
                for (uint32_t i = 0; i < columns.count[rx]; ++i) {
                    for (int channel = 0; channel < 4; ++channel)
                        sum[channel] += taps[i] * p[i * 4 + channel];
                }
                Rgba c { sum[inLayout.red], sum[1], sum[inLayout.blue], sum[3] };
                storePremultiplied(dstRow + size_t(x) * 4, c, outLayout);
            }
        }
    }

    // Snaps values within float noise of 0 or +-1, so quarter turns copy texels exactly.
    float snapUnit(float value)
    {
        for (float target : { -1.f, 0.f, 1.f }) {
            if (std::abs(value - target) < 1e-6f)
                return target;
        }
        return value;
    }

    // Turns texture 1 by `angle` radians (clockwise on screen for positive angles) about its centre, which
    // lands on the output's centre; what lies outside the input is transparent.
    void rotateKernel(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, inLayout, outLayout] = oneToOne(args);
        float angle = args.value<float>(0);
        float cosine = snapUnit(std::cos(angle));
        float sine = snapUnit(std::sin(angle));
        float inCentreX = float(in.width()) * 0.5f;
        float inCentreY = float(in.height()) * 0.5f;
        float outCentreX = float(out.width()) * 0.5f;
        float outCentreY = float(out.height()) * 0.5f;
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            float dy = float(y) + 0.5f - outCentreY;
            uint8_t* dst = out.row(y);
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                float dx = float(x) + 0.5f - outCentreX;
                float sx = inCentreX + cosine * dx + sine * dy;
                float sy = inCentreY - sine * dx + cosine * dy;
                storePremultiplied(
                    dst + size_t(x) * 4, samplePremultiplied(in, sx, sy, Edge::Transparent, inLayout), outLayout);
            }
        }
    }

    // Reads the part of texture 1 that starts at (rect.x, rect.y), fractions of its size; the output's size
    // already is the rectangle's.
    void cropKernel(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, inLayout, outLayout] = oneToOne(args);
        Float4 rect = args.value<Float4>(0);
        float offsetX = rect.x * float(in.width());
        float offsetY = rect.y * float(in.height());
        bool whole = offsetX == std::floor(offsetX) && offsetY == std::floor(offsetY);
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            uint8_t* dst = out.row(y);
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                Rgba c = whole
                    ? loadPremultipliedClamped(in, long(x) + long(offsetX), long(y) + long(offsetY), inLayout)
                    : samplePremultiplied(
                        in, float(x) + 0.5f + offsetX, float(y) + 0.5f + offsetY, Edge::Clamp, inLayout);
                storePremultiplied(dst + size_t(x) * 4, c, outLayout);
            }
        }
    }

    // Applies the affine transform about the anchor point (a fraction of the input's size): a point p of the
    // input lands at A (p - anchor) + anchor + t. When the output has another size than the input (the filter
    // fits the output to the transformed picture), the transformed picture's bounding box is moved to the
    // output's origin. What lies outside the input is transparent; a transform that cannot be inverted gives a
    // transparent output.
    void transformKernel(const KernelArgs& args, GridRegion region)
    {
        auto [in, out, inLayout, outLayout] = oneToOne(args);
        Affine m = args.value<Affine>(0);
        Float2 anchor = args.value<Float2>(1);
        double anchorX = double(anchor.x) * double(in.width());
        double anchorY = double(anchor.y) * double(in.height());
        double a = m.a, b = m.b, c = m.c, d = m.d;
        double tx = double(m.tx) + anchorX - (a * anchorX + c * anchorY);
        double ty = double(m.ty) + anchorY - (b * anchorX + d * anchorY);
        double determinant = a * d - b * c;
        if (std::abs(determinant) < 1e-12) {
            for (uint32_t y = region.y0; y < region.y1; ++y)
                std::memset(out.row(y) + size_t(region.x0) * 4, 0, size_t(region.x1 - region.x0) * 4);
            return;
        }
        if (in.width() != out.width() || in.height() != out.height()) {
            double w = double(in.width());
            double h = double(in.height());
            double xs[4] = { tx, a * w + tx, c * h + tx, a * w + c * h + tx };
            double ys[4] = { ty, b * w + ty, d * h + ty, b * w + d * h + ty };
            tx -= *std::min_element(xs, xs + 4);
            ty -= *std::min_element(ys, ys + 4);
        }
        double ia = d / determinant, ib = -b / determinant, ic = -c / determinant, id = a / determinant;
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            uint8_t* dst = out.row(y);
            double py = double(y) + 0.5 - ty;
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                double px = double(x) + 0.5 - tx;
                auto sx = float(ia * px + ic * py);
                auto sy = float(ib * px + id * py);
                storePremultiplied(
                    dst + size_t(x) * 4, samplePremultiplied(in, sx, sy, Edge::Transparent, inLayout), outLayout);
            }
        }
    }

    // Mirrors texture 1 left-right when `horizontal` and top-bottom when `vertical`; neither copies it.
    void flipKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Texture& out = args.output();
        bool horizontal = args.bytes(0).at(0) != 0;
        bool vertical = args.bytes(1).at(0) != 0;
        bool swap = in.pixelFormat() != out.pixelFormat();
        long maxX = long(in.width()) - 1;
        long maxY = long(in.height()) - 1;
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            long sy = std::clamp<long>(vertical ? maxY - long(y) : long(y), 0, maxY);
            const uint8_t* src = in.row(size_t(sy));
            uint8_t* dst = out.row(y);
            for (uint32_t x = region.x0; x < region.x1; ++x) {
                long sx = std::clamp<long>(horizontal ? maxX - long(x) : long(x), 0, maxX);
                const uint8_t* s = src + sx * 4;
                uint8_t* t = dst + size_t(x) * 4;
                t[0] = s[swap ? 2 : 0];
                t[1] = s[1];
                t[2] = s[swap ? 0 : 2];
                t[3] = s[3];
            }
        }
    }

} // namespace

void registerGeometryKernels(metal::Library& library)
{
    library.registerFunction(plainKernel("resizeKernel", { 1 }, { 8 }, &resizeReference, &resizeOptimised));
    library.registerFunction(plainKernel("rotateKernel", { 1 }, { 4 }, &rotateKernel));
    library.registerFunction(plainKernel("cropKernel", { 1 }, { 16 }, &cropKernel));
    library.registerFunction(plainKernel("transformKernel", { 1 }, { 24, 8 }, &transformKernel));
    library.registerFunction(plainKernel("flipKernel", { 1 }, { 1, 1 }, &flipKernel));
}

} // namespace gpu::kernels
