#include "projects/store/ShrunkImage.h"

#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

std::optional<ShrunkImage> shrinkImageBelowPngBytes(
    const Ref<gfx::Image>& original, std::size_t byteLimit, std::optional<std::vector<std::uint8_t>> pngOfImage)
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
    // The sizes asked for, not the drawn images' sizes, carry from round to round: a drawn image is rounded
    // up to whole pixels, and rounds that each lose less than a pixel would otherwise never end. Each round
    // draws the original, so the sticker is resampled once however many rounds it takes.
    gfx::Size size = image->size();
    while (png.size() >= byteLimit) {
        // The margin makes every round shrink, even when the root rounds to 1.
        double factor = double(std::sqrt(float(byteLimit) / float(png.size()))) - 0.005;
        size = size * factor;
        auto bitmap = gfx::BitmapContext::create(size, original->scale(), gfx::Opaque::No);
        if (!bitmap.hasValue())
            return std::nullopt;
        bitmap.value()->context().drawImage(*original, gfx::Rect({ 0, 0 }, size));
        image = bitmap.value()->makeImage();
        auto encoded = gfx::encodePng(*image);
        if (!encoded.hasValue())
            return std::nullopt;
        png = std::move(encoded).value();
    }
    return ShrunkImage { std::move(image), std::move(png) };
}
