// Tone kernels: brightness, contrast, exposure, gamma, levels, highlights and shadows, haze, posterize,
// luminance threshold and inversion. One input (texture 1), output at texture 0.

// Kernels never run with floating-point traps enabled nor read errno, and their row loops are worth vector
// code even with a scalar tail. Saying so lets the compiler vectorise those loops and turn their clamps
// (selects) into vector min/max instead of branches. First in the file, so that every function here, inline
// ones from headers included, is compiled with the same options.
#pragma GCC optimize("no-trapping-math", "no-math-errno", "vect-cost-model=dynamic")

#include <cmath>

#include "gpu/kernels/KernelParameters.h"
#include "gpu/kernels/KernelRegistration.h"

namespace gpu::kernels {

namespace {

    // Adds `brightness` to each colour component; 0 leaves the picture unchanged.
    Rgba brightness(Rgba c, float amount)
    {
        return { c.r + amount, c.g + amount, c.b + amount, c.a };
    }

    // Scales the distance of each component from mid-grey; 1 leaves the picture unchanged.
    Rgba contrast(Rgba c, float factor)
    {
        return { (c.r - 0.5f) * factor + 0.5f, (c.g - 0.5f) * factor + 0.5f, (c.b - 0.5f) * factor + 0.5f, c.a };
    }

    // Multiplies by 2^exposure (stops); 0 leaves the picture unchanged.
    struct Exposure {
        float gain;
        explicit Exposure(const KernelArgs& args)
            : gain(std::exp2(args.value<float>(0)))
        {
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const { return { c.r * gain, c.g * gain, c.b * gain, c.a }; }
    };

    // Raises each component to the power `gamma`; 1 leaves the picture unchanged.
    Rgba gamma(Rgba c, float exponent)
    {
        if (exponent == 1.f)
            return c;
        return { std::pow(std::max(c.r, 0.f), exponent), std::pow(std::max(c.g, 0.f), exponent),
            std::pow(std::max(c.b, 0.f), exponent), c.a };
    }

    // Per channel: maps [minimum, maximum] onto [minOutput, maxOutput] with a midtone exponent 1 / middle.
    // (0, 1, 1, 0, 1) leaves the picture unchanged.
    struct Levels {
        static constexpr bool kPerChannel = true;
        float minimum[3], middle[3], maximum[3], minOutput[3], maxOutput[3];
        explicit Levels(const KernelArgs& args)
        {
            Float4 values[5];
            for (size_t i = 0; i < 5; ++i)
                values[i] = args.value<Float4>(i);
            float* targets[5] = { minimum, middle, maximum, minOutput, maxOutput };
            for (size_t i = 0; i < 5; ++i) {
                targets[i][0] = values[i].x;
                targets[i][1] = values[i].y;
                targets[i][2] = values[i].z;
            }
        }
        float channel(float value, int i) const
        {
            float range = maximum[i] - minimum[i];
            float t = range > 0.f ? clamp01((value - minimum[i]) / range) : (value < minimum[i] ? 0.f : 1.f);
            if (middle[i] != 1.f)
                t = middle[i] > 0.f ? std::pow(t, 1.f / middle[i]) : (t < 1.f ? 0.f : 1.f);
            return mix(minOutput[i], maxOutput[i], t);
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const
        {
            return { channel(c.r, 0), channel(c.g, 1), channel(c.b, 2), c.a };
        }
    };

    // Lifts shadows by `shadows` (0..1, 0 none) and pulls highlights down as `highlights` falls below 1, by
    // moving every component by the change of luminance; (0, 1) leaves the picture unchanged.
    Rgba highlightShadow(Rgba c, float shadows, float highlights)
    {
        float l = clamp01(luminance(c));
        float dark = 1.f - l;
        float lift = shadows * 0.35f * dark * dark * dark;
        float cut = (1.f - highlights) * 0.35f * l * l * l;
        float delta = lift - cut;
        return { c.r + delta, c.g + delta, c.b + delta, c.a };
    }

    // Removes (or, with negative values, adds) a white haze whose strength grows from `distance` at the top by
    // `slope` per picture height; (0, 0) leaves the picture unchanged.
    struct Haze {
        float distance;
        float slope;
        float invHeight;
        explicit Haze(const KernelArgs& args)
            : distance(args.value<float>(0))
            , slope(args.value<float>(1))
            , invHeight(1.f / float(args.output().height()))
        {
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t y) const
        {
            float haze = distance + slope * (float(y) + 0.5f) * invHeight;
            // A haze of 1 or more would divide by nothing: keep the remaining range above a small floor.
            float keep = std::max(1.f - haze, 0.01f);
            return { (c.r - haze) / keep, (c.g - haze) / keep, (c.b - haze) / keep, c.a };
        }
    };

    // Rounds each component to `colorLevels` steps.
    struct Posterize {
        static constexpr bool kPerChannel = true;
        float levels;
        explicit Posterize(const KernelArgs& args)
            : levels(std::max(args.value<float>(0), 1.f))
        {
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const
        {
            return { std::floor(c.r * levels + 0.5f) / levels, std::floor(c.g * levels + 0.5f) / levels,
                std::floor(c.b * levels + 0.5f) / levels, c.a };
        }
    };

    // White where the luminance reaches `threshold`, black elsewhere.
    Rgba luminanceThreshold(Rgba c, float threshold)
    {
        float v = luminance(c) >= threshold ? 1.f : 0.f;
        return { v, v, v, c.a };
    }

    Rgba colorInversion(Rgba c)
    {
        return { 1.f - c.r, 1.f - c.g, 1.f - c.b, c.a };
    }

} // namespace

void registerToneKernels(metal::Library& library)
{
    library.registerFunction(pointwiseKernel<FunctionShader<brightness>>("brightnessKernel", { 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<contrast>>("contrastKernel", { 4 }));
    library.registerFunction(pointwiseKernel<Exposure>("exposureKernel", { 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<gamma, true>>("gammaKernel", { 4 }));
    library.registerFunction(pointwiseKernel<Levels>("levelsKernel", { 16, 16, 16, 16, 16 }));
    library.registerFunction(pointwiseKernel<FunctionShader<highlightShadow>>("highlightShadowKernel", { 4, 4 }));
    library.registerFunction(pointwiseKernel<Haze>("hazeKernel", { 4, 4 }));
    library.registerFunction(pointwiseKernel<Posterize>("posterizeKernel", { 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<luminanceThreshold>>("luminanceThresholdKernel", { 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<colorInversion>>("colorInversionKernel", {}));
}

} // namespace gpu::kernels
