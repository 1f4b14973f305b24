// Distortion kernels: bulge, pinch, swirl, zoom blur and motion blur. Positions are fractions of the
// picture; radii are fractions of its width, measured so that circles stay round.

// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include <cmath>
#include <numbers>

#include "gpu/kernels/KernelParameters.h"
#include "gpu/kernels/KernelRegistration.h"

namespace gpu::kernels {

namespace {

    // Runs body(x, y) -> premultiplied colour over the region.
    template<typename Body> void forEachTexelPremultiplied(const KernelArgs& args, GridRegion region, Body body)
    {
        storeEachTexel<storePremultiplied>(
            args, region, [&](uint32_t x, uint32_t y) { return body(float(x) + 0.5f, float(y) + 0.5f); });
    }

    // The disc a distortion acts on, in pixels: `center` (buffer 0) as fractions of the picture and `radius`
    // (buffer 1) as a fraction of its width.
    struct Disc {
        float x;
        float y;
        float radius;
    };

    // Samples texels inside the disc where to(disc, dx, dy, distance) says, dx and dy being the texel's offset
    // from the centre; texels outside it, or all of them when still, are copied.
    template<typename To> void discDistortion(const KernelArgs& args, GridRegion region, bool still, To to)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        Float2 centre = args.value<Float2>(0);
        float width = float(args.output().width());
        Disc disc { centre.x * width, centre.y * float(args.output().height()), args.value<float>(1) * width };
        forEachTexelPremultiplied(args, region, [&](float x, float y) {
            float dx = x - disc.x;
            float dy = y - disc.y;
            float distance = std::sqrt(dx * dx + dy * dy);
            if (!(disc.radius > 0.f) || distance >= disc.radius || still)
                return samplePremultiplied(in, x, y, Edge::Clamp, layout);
            Float2 at = to(disc, dx, dy, distance);
            return samplePremultiplied(in, at.x, at.y, Edge::Clamp, layout);
        });
    }

    // Moves sample positions toward or away from the disc's centre by a factor that depends on the distance
    // from the centre relative to the radius (1 at the rim).
    template<typename Factor> void radialDistortion(const KernelArgs& args, GridRegion region, Factor factor)
    {
        discDistortion(args, region, false, [&](const Disc& disc, float dx, float dy, float distance) {
            float f = factor(distance / disc.radius);
            return Float2 { disc.x + dx * f, disc.y + dy * f };
        });
    }

    // Magnifies the disc about `center`: positive `scale` bulges outward; 0 leaves the picture unchanged.
    void bulgeKernel(const KernelArgs& args, GridRegion region)
    {
        float scale = args.value<float>(2);
        radialDistortion(args, region, [scale](float t) { return 1.f - scale * (1.f - t) * (1.f - t); });
    }

    // Shrinks the disc about `center` toward it: positive `scale` pinches; 0 leaves the picture unchanged.
    void pinchKernel(const KernelArgs& args, GridRegion region)
    {
        float scale = args.value<float>(2);
        radialDistortion(args, region, [scale](float t) { return 1.f + scale * (1.f - t) * (1.f - t); });
    }

    // Turns the disc about `center`, by `angle` radians at the centre fading to none at the rim.
    void swirlKernel(const KernelArgs& args, GridRegion region)
    {
        float angle = args.value<float>(2);
        discDistortion(args, region, angle == 0.f, [&](const Disc& disc, float dx, float dy, float distance) {
            float percent = (disc.radius - distance) / disc.radius;
            float theta = percent * percent * angle;
            float c = std::cos(theta);
            float s = std::sin(theta);
            return Float2 { disc.x + dx * c - dy * s, disc.y + dx * s + dy * c };
        });
    }

    // Nine samples along a line through (x, y), with tent weights summing to 1.
    constexpr float kTentWeights[9]
        = { 1.f / 25, 2.f / 25, 3.f / 25, 4.f / 25, 5.f / 25, 4.f / 25, 3.f / 25, 2.f / 25, 1.f / 25 };

    Rgba lineBlur(const Texture& in, Layout layout, float x, float y, float stepX, float stepY)
    {
        Rgba sum { 0, 0, 0, 0 };
        for (int k = 0; k < 9; ++k) {
            float offset = float(k - 4);
            Rgba c = samplePremultiplied(in, x + stepX * offset, y + stepY * offset, Edge::Clamp, layout);
            sum.r += kTentWeights[k] * c.r;
            sum.g += kTentWeights[k] * c.g;
            sum.b += kTentWeights[k] * c.b;
            sum.a += kTentWeights[k] * c.a;
        }
        return sum;
    }

    // Blurs along the line toward `blurCenter`, over `blurSize` hundredths of the distance to it per sample
    // step; 0 leaves the picture unchanged.
    void zoomBlurKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float size = args.value<float>(0);
        Float2 centre = args.value<Float2>(1);
        float centreX = centre.x * float(args.output().width());
        float centreY = centre.y * float(args.output().height());
        forEachTexelPremultiplied(args, region, [&](float x, float y) {
            if (size == 0.f)
                return samplePremultiplied(in, x, y, Edge::Clamp, layout);
            float step = size * 0.01f;
            return lineBlur(in, layout, x, y, (centreX - x) * step, (centreY - y) * step);
        });
    }

    // Blurs along the direction `blurAngle` (degrees, clockwise from the x axis) over `blurSize` texels on each
    // side; 0 leaves the picture unchanged.
    void motionBlurKernel(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Layout layout = layoutOf(in);
        float size = args.value<float>(0);
        float radians = args.value<float>(1) * std::numbers::pi_v<float> / 180.f;
        float stepX = std::cos(radians) * size / 4.f;
        float stepY = std::sin(radians) * size / 4.f;
        forEachTexelPremultiplied(args, region, [&](float x, float y) {
            if (size == 0.f)
                return samplePremultiplied(in, x, y, Edge::Clamp, layout);
            return lineBlur(in, layout, x, y, stepX, stepY);
        });
    }

} // namespace

void registerDistortionKernels(metal::Library& library)
{
    library.registerFunction(plainKernel("bulgeKernel", { 1 }, { 8, 4, 4 }, &bulgeKernel));
    library.registerFunction(plainKernel("pinchKernel", { 1 }, { 8, 4, 4 }, &pinchKernel));
    library.registerFunction(plainKernel("swirlKernel", { 1 }, { 8, 4, 4 }, &swirlKernel));
    library.registerFunction(plainKernel("zoomBlurKernel", { 1 }, { 4, 8 }, &zoomBlurKernel));
    library.registerFunction(plainKernel("motionBlurKernel", { 1 }, { 4, 4 }, &motionBlurKernel));
}

} // namespace gpu::kernels
