// Two-input blend kernels: texture 1 is the base picture, texture 2 the picture laid over it (stretched to
// the base's size when it differs). Blend modes composite with the usual formula for separable and
// non-separable modes over alpha: result = overlay over base where the two overlap the mode's mix
// B(base, overlay), so an overlay of alpha 0 leaves the base unchanged.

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

    struct Rgb {
        float r;
        float g;
        float b;
    };

    // Base (b) and overlay (s) straight colours composited with the mode's mix `mixed`.
    inline Rgba composite(const Rgba& base, const Rgba& overlay, const Rgb& mixed)
    {
        float as = overlay.a;
        float ab = base.a;
        float both = as * ab;
        float onlyOverlay = as * (1.f - ab);
        float onlyBase = ab * (1.f - as);
        float alpha = as + onlyBase;
        if (alpha <= 0.f)
            return { 0, 0, 0, 0 };
        float inverse = 1.f / alpha;
        return { (overlay.r * onlyOverlay + base.r * onlyBase + mixed.r * both) * inverse,
            (overlay.g * onlyOverlay + base.g * onlyBase + mixed.g * both) * inverse,
            (overlay.b * onlyOverlay + base.b * onlyBase + mixed.b * both) * inverse, alpha };
    }

    // A blend whose mix works channel by channel: Mode::channel(base, overlay).
    template<typename Mode> struct SeparableBlend {
        explicit SeparableBlend(const KernelArgs&) { }
        Rgba operator()(const Rgba* inputs, uint32_t, uint32_t) const
        {
            const Rgba& b = inputs[0];
            const Rgba& s = inputs[1];
            return composite(b, s, { Mode::channel(b.r, s.r), Mode::channel(b.g, s.g), Mode::channel(b.b, s.b) });
        }
    };

    struct Normal {
        static float channel(float, float s) { return s; }
    };
    struct Multiply {
        static float channel(float b, float s) { return b * s; }
    };
    struct Screen {
        static float channel(float b, float s) { return b + s - b * s; }
    };
    struct HardLight {
        static float channel(float b, float s) { return s <= 0.5f ? 2.f * b * s : Screen::channel(b, 2.f * s - 1.f); }
    };
    struct Overlay {
        static float channel(float b, float s) { return HardLight::channel(s, b); }
    };
    struct Darken {
        static float channel(float b, float s) { return std::min(b, s); }
    };
    struct Lighten {
        static float channel(float b, float s) { return std::max(b, s); }
    };
    struct ColorDodge {
        static float channel(float b, float s)
        {
            if (b <= 0.f)
                return 0.f;
            if (s >= 1.f)
                return 1.f;
            return std::min(1.f, b / (1.f - s));
        }
    };
    struct ColorBurn {
        static float channel(float b, float s)
        {
            if (b >= 1.f)
                return 1.f;
            if (s <= 0.f)
                return 0.f;
            return 1.f - std::min(1.f, (1.f - b) / s);
        }
    };
    struct SoftLight {
        static float channel(float b, float s)
        {
            if (s <= 0.5f)
                return b - (1.f - 2.f * s) * b * (1.f - b);
            float d = b <= 0.25f ? ((16.f * b - 12.f) * b + 4.f) * b : std::sqrt(b);
            return b + (2.f * s - 1.f) * (d - b);
        }
    };
    struct Difference {
        static float channel(float b, float s) { return std::abs(b - s); }
    };
    struct Exclusion {
        static float channel(float b, float s) { return b + s - 2.f * b * s; }
    };
    struct Add {
        static float channel(float b, float s) { return std::min(1.f, b + s); }
    };
    struct Subtract {
        static float channel(float b, float s) { return std::max(0.f, b - s); }
    };
    struct Divide {
        static float channel(float b, float s)
        {
            if (s <= 0.f)
                return b > 0.f ? 1.f : 0.f;
            return std::min(1.f, b / s);
        }
    };
    struct LinearBurn {
        static float channel(float b, float s) { return std::max(0.f, b + s - 1.f); }
    };

    // Luminosity for the non-separable modes.
    inline float lum(const Rgb& c)
    {
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    }

    inline Rgb clipColor(Rgb c)
    {
        float l = lum(c);
        float low = std::min(c.r, std::min(c.g, c.b));
        float high = std::max(c.r, std::max(c.g, c.b));
        if (low < 0.f && l - low > 0.f) {
            float k = l / (l - low);
            c = { l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k };
        }
        if (high > 1.f && high - l > 0.f) {
            float k = (1.f - l) / (high - l);
            c = { l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k };
        }
        return c;
    }

    inline Rgb setLum(Rgb c, float l)
    {
        float d = l - lum(c);
        return clipColor({ c.r + d, c.g + d, c.b + d });
    }

    inline float sat(const Rgb& c)
    {
        return std::max(c.r, std::max(c.g, c.b)) - std::min(c.r, std::min(c.g, c.b));
    }

    inline Rgb setSat(const Rgb& c, float s)
    {
        float low = std::min(c.r, std::min(c.g, c.b));
        float high = std::max(c.r, std::max(c.g, c.b));
        if (high <= low)
            return { 0, 0, 0 };
        float k = s / (high - low);
        return { (c.r - low) * k, (c.g - low) * k, (c.b - low) * k };
    }

    // A blend whose mix needs all three channels: Mode::mix(base, overlay).
    template<typename Mode> struct NonSeparableBlend {
        explicit NonSeparableBlend(const KernelArgs&) { }
        Rgba operator()(const Rgba* inputs, uint32_t, uint32_t) const
        {
            const Rgba& b = inputs[0];
            const Rgba& s = inputs[1];
            return composite(b, s, Mode::mix({ b.r, b.g, b.b }, { s.r, s.g, s.b }));
        }
    };

    struct HueMode {
        static Rgb mix(const Rgb& b, const Rgb& s) { return setLum(setSat(s, sat(b)), lum(b)); }
    };
    struct SaturationMode {
        static Rgb mix(const Rgb& b, const Rgb& s) { return setLum(setSat(b, sat(s)), lum(b)); }
    };
    struct ColorMode {
        static Rgb mix(const Rgb& b, const Rgb& s) { return setLum(s, lum(b)); }
    };
    struct LuminosityMode {
        static Rgb mix(const Rgb& b, const Rgb& s) { return setLum(b, lum(s)); }
    };

    // The overlay, its alpha first scaled by 1 - `mixturePercent`, laid over the base: 0 shows the overlay by
    // its own alpha (the app fades overlays before they arrive), 1 shows only the base.
    struct AlphaBlend {
        float keep;
        explicit AlphaBlend(const KernelArgs& args)
            : keep(1.f - clamp01(args.value<float>(0)))
        {
        }
        Rgba operator()(const Rgba* inputs, uint32_t, uint32_t) const
        {
            Rgba s = inputs[1];
            s.a *= keep;
            return composite(inputs[0], s, { s.r, s.g, s.b });
        }
    };

    inline Rgba mixPremultiplied(const Rgba& from, const Rgba& to, float t)
    {
        return straight(mix(premultiplied(from), premultiplied(to), t));
    }

    // Cross-fades from the base to the overlay by `mixturePercent`; 0 is the base.
    struct Dissolve {
        float amount;
        explicit Dissolve(const KernelArgs& args)
            : amount(clamp01(args.value<float>(0)))
        {
        }
        Rgba operator()(const Rgba* inputs, uint32_t, uint32_t) const
        {
            return mixPremultiplied(inputs[0], inputs[1], amount);
        }
    };

    // Texture 2 is the mask: the base keeps its alpha where the mask is white and opaque, and loses it where
    // the mask is black or transparent.
    Rgba maskBlend(const Rgba* inputs)
    {
        const Rgba& mask = inputs[1];
        Rgba out = inputs[0];
        out.a *= clamp01(luminance(mask)) * mask.a;
        return out;
    }

    // Shows the overlay where the base's chroma is near `colorToReplace` (within `thresholdSensitivity`, fading
    // over `smoothing`), the base elsewhere.
    struct ChromaKeyBlend {
        float threshold;
        float smoothing;
        float keyCb;
        float keyCr;
        static void chroma(float r, float g, float b, float& cb, float& cr)
        {
            float y = 0.2989f * r + 0.5866f * g + 0.1145f * b;
            cb = 0.7132f * (b - y);
            cr = 0.5647f * (r - y);
        }
        explicit ChromaKeyBlend(const KernelArgs& args)
            : threshold(args.value<float>(0))
            , smoothing(args.value<float>(1))
        {
            Float4 key = args.value<Float4>(2);
            chroma(key.x, key.y, key.z, keyCb, keyCr);
        }
        Rgba operator()(const Rgba* inputs, uint32_t, uint32_t) const
        {
            const Rgba& base = inputs[0];
            float cb, cr;
            chroma(base.r, base.g, base.b, cb, cr);
            float distance = std::sqrt((cb - keyCb) * (cb - keyCb) + (cr - keyCr) * (cr - keyCr));
            float keepBase = smoothstep(threshold, threshold + smoothing, distance);
            return mixPremultiplied(inputs[1], base, keepBase);
        }
    };

} // namespace

void registerBlendKernels(metal::Library& library)
{
    library.registerFunction(combineKernel<2, SeparableBlend<Normal>>("normalBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Normal>>("sourceOverBlendKernel", {}));
    library.registerFunction(combineKernel<2, AlphaBlend>("alphaBlendKernel", { 4 }));
    library.registerFunction(combineKernel<2, SeparableBlend<Overlay>>("overlayBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Darken>>("darkenBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Lighten>>("lightenBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Screen>>("screenBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Multiply>>("multiplyBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<ColorDodge>>("colorDodgeBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<HardLight>>("hardLightBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Add>>("addBlendKernel", {}));
    library.registerFunction(combineKernel<2, NonSeparableBlend<ColorMode>>("colorBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<ColorBurn>>("colorBurnBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Difference>>("differenceBlendKernel", {}));
    library.registerFunction(combineKernel<2, Dissolve>("dissolveBlendKernel", { 4 }));
    library.registerFunction(combineKernel<2, SeparableBlend<Divide>>("divideBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Exclusion>>("exclusionBlendKernel", {}));
    library.registerFunction(combineKernel<2, NonSeparableBlend<HueMode>>("hueBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<LinearBurn>>("linearBurnBlendKernel", {}));
    library.registerFunction(combineKernel<2, NonSeparableBlend<LuminosityMode>>("luminosityBlendKernel", {}));
    library.registerFunction(combineKernel<2, FunctionCombiner<maskBlend>>("maskBlendKernel", {}));
    library.registerFunction(combineKernel<2, NonSeparableBlend<SaturationMode>>("saturationBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<SoftLight>>("softLightBlendKernel", {}));
    library.registerFunction(combineKernel<2, SeparableBlend<Subtract>>("subtractBlendKernel", {}));
    library.registerFunction(combineKernel<2, ChromaKeyBlend>("chromaKeyBlendKernel", { 4, 4, 16 }));
}

} // namespace gpu::kernels
