// Colour kernels: saturation, hue, white balance, channel multipliers, grayscale, colour matrix, monochrome,
// false colour, highlight and shadow tints, vibrance, chroma key, lookup table and the pass-through.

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

    // Mixes each colour with its luminance grey; 1 leaves the picture unchanged, 0 is grey.
    Rgba saturation(Rgba c, float amount)
    {
        float l = luminance(c);
        return { mix(l, c.r, amount), mix(l, c.g, amount), mix(l, c.b, amount), c.a };
    }

    // A 3x3 colour matrix applied as out = M * rgb, rows stored one after another.
    struct ColorTransform {
        float m[9];
        Rgba apply(const Rgba& c) const
        {
            return { m[0] * c.r + m[1] * c.g + m[2] * c.b, m[3] * c.r + m[4] * c.g + m[5] * c.b,
                m[6] * c.r + m[7] * c.g + m[8] * c.b, c.a };
        }
    };

    // RGB to YIQ; the hue turns by rotating the (I, Q) plane about the luma axis.
    constexpr double kYiq[9] = { 0.299, 0.587, 0.114, 0.595716, -0.274453, -0.321263, 0.211456, -0.522591, 0.311135 };

    void invert3x3(const double* m, double* out)
    {
        double a = m[4] * m[8] - m[5] * m[7];
        double b = m[5] * m[6] - m[3] * m[8];
        double c = m[3] * m[7] - m[4] * m[6];
        double determinant = m[0] * a + m[1] * b + m[2] * c;
        out[0] = a / determinant;
        out[1] = (m[2] * m[7] - m[1] * m[8]) / determinant;
        out[2] = (m[1] * m[5] - m[2] * m[4]) / determinant;
        out[3] = b / determinant;
        out[4] = (m[0] * m[8] - m[2] * m[6]) / determinant;
        out[5] = (m[2] * m[3] - m[0] * m[5]) / determinant;
        out[6] = c / determinant;
        out[7] = (m[1] * m[6] - m[0] * m[7]) / determinant;
        out[8] = (m[0] * m[4] - m[1] * m[3]) / determinant;
    }

    void multiply3x3(const double* a, const double* b, double* out)
    {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                out[row * 3 + column]
                    = a[row * 3] * b[column] + a[row * 3 + 1] * b[3 + column] + a[row * 3 + 2] * b[6 + column];
            }
        }
    }

    // The RGB matrix that turns hues by `radians` in YIQ space; 0 gives the identity (to double precision).
    ColorTransform hueRotation(double radians)
    {
        double inverse[9];
        invert3x3(kYiq, inverse);
        double cosine = std::cos(radians);
        double sine = std::sin(radians);
        const double rotation[9] = { 1, 0, 0, 0, cosine, -sine, 0, sine, cosine };
        double rotated[9];
        multiply3x3(rotation, kYiq, rotated);
        double full[9];
        multiply3x3(inverse, rotated, full);
        ColorTransform transform;
        for (int i = 0; i < 9; ++i)
            transform.m[i] = float(full[i]);
        return transform;
    }

    // Turns every hue by `_hue` radians; 0 leaves the picture unchanged.
    struct Hue {
        ColorTransform transform;
        explicit Hue(const KernelArgs& args)
            : transform(hueRotation(double(args.value<float>(0))))
        {
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const { return transform.apply(c); }
    };

    // Warms (red up, blue down) by `_temperature` and moves toward magenta (green down, red and blue up) by
    // `_tint`; (0, 0) leaves the picture unchanged.
    struct WhiteBalance {
        float red;
        float green;
        float blue;
        explicit WhiteBalance(const KernelArgs& args)
        {
            float temperature = args.value<float>(0);
            float tint = args.value<float>(1);
            red = (1.f + temperature) * (1.f + 0.25f * tint);
            green = 1.f - 0.5f * tint;
            blue = (1.f - temperature) * (1.f + 0.25f * tint);
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const { return { c.r * red, c.g * green, c.b * blue, c.a }; }
    };

    // Multiplies each channel, alpha included; (1, 1, 1, 1) leaves the picture unchanged.
    Rgba channelMultipliers(Rgba c, float red, float green, float blue, float alpha)
    {
        return { c.r * red, c.g * green, c.b * blue, c.a * alpha };
    }

    Rgba grayscale(Rgba c)
    {
        float l = luminance(c);
        return { l, l, l, c.a };
    }

    // out = mix(c, c M, intensity): the colour (r, g, b, a) as a row vector times M, a 4x4 matrix given as four
    // columns, so output channel i is the dot product of the colour with column i (as shader code writes
    // `colour * matrix`; the sepia preset's columns are its output channels). Intensity 0 or the identity matrix
    // leaves the picture unchanged.
    Rgba colorMatrix(Rgba c, float intensity, Matrix4x4 matrix)
    {
        const Float4* m = matrix.columns;
        Rgba t { m[0].x * c.r + m[0].y * c.g + m[0].z * c.b + m[0].w * c.a,
            m[1].x * c.r + m[1].y * c.g + m[1].z * c.b + m[1].w * c.a,
            m[2].x * c.r + m[2].y * c.g + m[2].z * c.b + m[2].w * c.a,
            m[3].x * c.r + m[3].y * c.g + m[3].z * c.b + m[3].w * c.a };
        return mix(c, t, intensity);
    }

    // Overlay of one colour channel over a grey level: darkens below mid-grey, lightens above.
    inline float overlayChannel(float base, float tint)
    {
        return base < 0.5f ? 2.f * base * tint : 1.f - 2.f * (1.f - base) * (1.f - tint);
    }

    // Tints the luminance with `color` (overlay) and mixes by `intensity`; intensity 0 leaves the picture
    // unchanged.
    Rgba monochrome(Rgba c, Float4 color, float intensity)
    {
        float l = luminance(c);
        Rgba tinted { overlayChannel(l, color.x), overlayChannel(l, color.y), overlayChannel(l, color.z), c.a };
        return mix(c, tinted, intensity);
    }

    // Maps luminance 0..1 onto the gradient from `firstColor` to `secondColor`.
    Rgba falseColor(Rgba c, Float4 first, Float4 second)
    {
        float l = luminance(c);
        return { mix(first.x, second.x, l), mix(first.y, second.y, l), mix(first.z, second.z, l), c.a };
    }

    // Pulls dark parts toward the shadow tint and bright parts toward the highlight tint, each by its
    // intensity; intensities 0 leave the picture unchanged.
    Rgba highlightShadowTint(
        Rgba c, Float4 shadowColor, float shadowIntensity, Float4 highlightColor, float highlightIntensity)
    {
        float l = clamp01(luminance(c));
        float shadow = shadowIntensity * (1.f - l) * (1.f - l);
        float highlight = highlightIntensity * l * l;
        Rgba out { mix(c.r, shadowColor.x, shadow), mix(c.g, shadowColor.y, shadow), mix(c.b, shadowColor.z, shadow),
            c.a };
        return { mix(out.r, highlightColor.x, highlight), mix(out.g, highlightColor.y, highlight),
            mix(out.b, highlightColor.z, highlight), c.a };
    }

    // Raises saturation more where it is low; 0 leaves the picture unchanged.
    Rgba vibrance(Rgba c, float amount)
    {
        float high = std::max(c.r, std::max(c.g, c.b));
        float low = std::min(c.r, std::min(c.g, c.b));
        float gain = 1.f + amount * (1.f - (high - low));
        float l = luminance(c);
        return { l + (c.r - l) * gain, l + (c.g - l) * gain, l + (c.b - l) * gain, c.a };
    }

    // Chroma (Cb, Cr) of a colour, for keying.
    inline void chroma(float r, float g, float b, float& cb, float& cr)
    {
        float y = 0.2989f * r + 0.5866f * g + 0.1145f * b;
        cb = 0.7132f * (b - y);
        cr = 0.5647f * (r - y);
    }

    // Makes texels whose chroma is near `colorToReplace` transparent: fully within `thresholdSensitivity`,
    // fading out over `smoothing` beyond it.
    struct ChromaKey {
        float threshold;
        float smoothing;
        float keyCb;
        float keyCr;
        explicit ChromaKey(const KernelArgs& args)
            : threshold(args.value<float>(0))
            , smoothing(args.value<float>(1))
        {
            Float4 key = args.value<Float4>(2);
            chroma(key.x, key.y, key.z, keyCb, keyCr);
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const
        {
            float cb, cr;
            chroma(c.r, c.g, c.b, cb, cr);
            float distance = std::sqrt((cb - keyCb) * (cb - keyCb) + (cr - keyCr) * (cr - keyCr));
            float keep = smoothstep(threshold, threshold + smoothing, distance);
            return { c.r, c.g, c.b, c.a * keep };
        }
    };

    // A colour lookup table in texture 2: a cube of n levels per channel laid out as n tiles of n x n texels
    // (red across a tile, green down it, blue choosing the tile), tiles in rows across the texture; the usual
    // 512 x 512 table holds 64 levels in 8 x 8 tiles. The result is mixed in by `intensity` (0 leaves the
    // picture unchanged). A texture of any other shape leaves the picture unchanged.
    struct Lookup {
        const Texture* table { nullptr };
        Layout layout { 0, 2 };
        float intensity;
        long levels { 0 };
        long tilesPerRow { 0 };
        explicit Lookup(const KernelArgs& args)
            : intensity(args.value<float>(0))
        {
            const Texture* texture = args.texture(2);
            if (!texture)
                return;
            auto width = long(texture->width());
            auto height = long(texture->height());
            auto n = long(std::lround(std::cbrt(double(width) * double(height))));
            if (n < 2 || n * n * n != width * height || width % n || height % n)
                return;
            table = texture;
            layout = layoutOf(*texture);
            levels = n;
            tilesPerRow = width / n;
        }
        Rgba slice(long tile, float red, float green) const
        {
            float x = float((tile % tilesPerRow) * levels) + 0.5f + red * float(levels - 1);
            float y = float((tile / tilesPerRow) * levels) + 0.5f + green * float(levels - 1);
            return samplePremultiplied(*table, x, y, Edge::Clamp, layout);
        }
        Rgba operator()(Rgba c, uint32_t, uint32_t) const
        {
            if (!table || intensity == 0.f)
                return c;
            float blue = clamp01(c.b) * float(levels - 1);
            long tile = std::min(long(blue), levels - 1);
            long nextTile = std::min(tile + 1, levels - 1);
            float red = clamp01(c.r);
            float green = clamp01(c.g);
            Rgba looked = straight(mix(slice(tile, red, green), slice(nextTile, red, green), blue - float(tile)));
            return { mix(c.r, looked.r, intensity), mix(c.g, looked.g, intensity), mix(c.b, looked.b, intensity), c.a };
        }
    };

    // Copies its input texel for texel (converting the byte order when the formats differ).
    void passThrough(const KernelArgs& args, GridRegion region)
    {
        const Texture& in = args.input(1);
        Texture& out = args.output();
        if (in.width() < region.x1 || in.height() < region.y1) {
            runPointwiseReference(args, region, [](Rgba c, uint32_t, uint32_t) { return c; });
            return;
        }
        bool swap = in.pixelFormat() != out.pixelFormat();
        size_t length = size_t(region.x1 - region.x0) * 4;
        for (uint32_t y = region.y0; y < region.y1; ++y) {
            const uint8_t* src = in.row(y) + size_t(region.x0) * 4;
            uint8_t* dst = out.row(y) + size_t(region.x0) * 4;
            if (!swap) {
                std::memcpy(dst, src, length);
                continue;
            }
            for (size_t i = 0; i < length; i += 4) {
                dst[i] = src[i + 2];
                dst[i + 1] = src[i + 1];
                dst[i + 2] = src[i];
                dst[i + 3] = src[i + 3];
            }
        }
    }

} // namespace

void registerColorKernels(metal::Library& library)
{
    library.registerFunction(pointwiseKernel<FunctionShader<saturation>>("saturationKernel", { 4 }));
    library.registerFunction(pointwiseKernel<Hue>("hueKernel", { 4 }));
    library.registerFunction(pointwiseKernel<WhiteBalance>("whiteBalanceKernel", { 4, 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<channelMultipliers>>("rgbaKernel", { 4, 4, 4, 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<grayscale>>("luminanceKernel", {}));
    library.registerFunction(pointwiseKernel<FunctionShader<colorMatrix>>("colorMatrixKernel", { 4, 64 }));
    library.registerFunction(pointwiseKernel<FunctionShader<monochrome>>("monochromeKernel", { 16, 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<falseColor>>("falseColorKernel", { 16, 16 }));
    library.registerFunction(
        pointwiseKernel<FunctionShader<highlightShadowTint>>("highlightShadowTintKernel", { 16, 4, 16, 4 }));
    library.registerFunction(pointwiseKernel<FunctionShader<vibrance>>("vibranceKernel", { 4 }));
    library.registerFunction(pointwiseKernel<ChromaKey>("chromaKeyKernel", { 4, 4, 16 }));
    library.registerFunction(pointwiseKernel<Lookup>("lookupKernel", { 4 }, { 1, 2 }));
    library.registerFunction(plainKernel("passThroughKernel", { 1 }, {}, &passThrough));
}

} // namespace gpu::kernels
