/*
 * Rotates hue by multiplying each pixel's colour by one 3x3 matrix, working in place on an RGBA
 * copy of the picture and splitting the rows across threads.
 */
#include "editor/HueRotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/Image.h"

Ref<gfx::Image> hueRotatedImage(const gfx::Image& image, double angle)
{
    auto size = image.pixelSize();
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    // Rotation about the grey axis with the luminance weights kept (the usual hue-rotate matrix).
    double c = std::cos(angle), s = std::sin(angle);
    // Each row's constants sum to 1 and its cosine and sine terms to 0, so greys stay as they are;
    // angle 0 gives the identity. Opaque red (255, 0, 0) turned by pi becomes (0, 109, 109).
    const float m[9] = {
        float(0.213 + c * 0.787 - s * 0.213),
        float(0.715 - c * 0.715 - s * 0.715),
        float(0.072 - c * 0.072 + s * 0.928),
        float(0.213 - c * 0.213 + s * 0.143),
        float(0.715 + c * 0.285 + s * 0.140),
        float(0.072 - c * 0.072 - s * 0.283),
        float(0.213 - c * 0.213 - s * 0.787),
        float(0.715 - c * 0.715 + s * 0.715),
        float(0.072 + c * 0.928 + s * 0.072),
    };
    // Premultiplied channels rotate the same way (the matrix is linear); results stay within alpha.
    auto pixels = image.toRGBA(gfx::AlphaFormat::Premultiplied);
    size_t rowBytes = size_t(size.width) * 4;
    // Each task writes only its own rows, so the shared buffer needs no lock.
    base::parallelFor(size_t(size.height), 16, [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            std::uint8_t* p = pixels.data() + row * rowBytes;
            for (int x = 0; x < size.width; ++x, p += 4) {
                // All channels are read before the first write, since each result needs the three
                // original values.
                float r = p[0], g = p[1], b = p[2], a = p[3];
                float nr = m[0] * r + m[1] * g + m[2] * b;
                float ng = m[3] * r + m[4] * g + m[5] * b;
                float nb = m[6] * r + m[7] * g + m[8] * b;
                // Adding 0.5 makes the truncating cast round to nearest. Capping at alpha keeps
                // the pixel validly premultiplied: 140 at alpha 128 is stored as 128.
                p[0] = std::uint8_t(std::clamp(nr + 0.5f, 0.0f, a));
                p[1] = std::uint8_t(std::clamp(ng + 0.5f, 0.0f, a));
                p[2] = std::uint8_t(std::clamp(nb + 0.5f, 0.0f, a));
            }
        }
    });
    auto result = gfx::Image::fromRGBA(
        pixels.data(), size, rowBytes, gfx::AlphaFormat::Premultiplied, image.scale(), image.orientation());
    if (!result.hasValue())
        return nullptr;
    return result.value();
}
