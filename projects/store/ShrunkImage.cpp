#include "projects/store/ShrunkImage.h"

#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

std::optional<ShrunkImage> shrinkImageBelowPngBytes(const Ref<gfx::Image>& original, std::size_t byteLimit,
    std::optional<std::vector<std::uint8_t>> pngOfImage)
{
    if (!original)
        return std::nullopt;
    Ref<gfx::Image> image = original;
    std::vector<std::uint8_t> png;
    if (pngOfImage) {
        png = std::move(*pngOfImage);
    } else {
        auto encoded = gfx::encodePng(*image);
        if (!encoded.hasValue())
            return std::nullopt;
        png = std::move(encoded).value();
    }
    while (png.size() >= byteLimit) {
        // The quotient and root in single precision, the margin in double, as the stored stickers were
        // always sized; the margin makes every round shrink even when the root rounds to 1.
        double factor = double(std::sqrt(float(byteLimit) / float(png.size()))) - 0.005;
        gfx::Size size = image->size() * factor;
        auto bitmap = gfx::BitmapContext::create(size, image->scale(), gfx::Opaque::No);
        if (!bitmap.hasValue())
            return std::nullopt;
        bitmap.value()->context().drawImage(*image, gfx::Rect({ 0, 0 }, size));
        image = bitmap.value()->makeImage();
        auto encoded = gfx::encodePng(*image);
        if (!encoded.hasValue())
            return std::nullopt;
        png = std::move(encoded).value();
    }
    return ShrunkImage { std::move(image), std::move(png) };
}
