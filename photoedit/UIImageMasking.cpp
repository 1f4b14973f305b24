/*
 * Builds new pictures by drawing into fresh bitmap contexts with clips and blend modes, and hands
 * back null when a context cannot be made. The outline drawing relies on the silhouette drawing:
 * it resolves the scale once and passes it on, so the silhouette and the canvas it is stamped on
 * share one pixel density.
 */
#include "photoedit/UIImageMasking.h"

#include <cmath>
#include <numbers>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/window/Screen.h"

namespace photoedit {

namespace {
    double rendererScale(double scale)
    {
        // The comparison also sends NaN to the screen's scale. A scale already resolved comes back
        // unchanged, so passing it through twice does no harm.
        return scale > 0 ? scale : ui::Screen::main().scale();
    }
} // namespace

Ref<gfx::Image> clipToMask(const gfx::Image& image, const gfx::Image* mask)
{
    auto size = image.size();
    if (!mask || size.width == 0 || size.height == 0)
        return nullptr;
    // A size of 100.6 x 50.2 gives a bitmap of 100 x 50 pixels, while the bounds below keep the
    // fractions.
    auto pixels = gfx::IntSize { static_cast<int>(std::trunc(size.width)), static_cast<int>(std::trunc(size.height)) };
    auto context = gfx::BitmapContext::createWithPixels(pixels);
    if (!context.hasValue())
        return nullptr;
    auto& bitmap = *context.value();
    gfx::Rect bounds { { 0, 0 }, size };
    // The clip affects only later drawing, so it has to be set before the image is drawn.
    bitmap.context().clipToMask(bounds, *mask);
    bitmap.context().drawImage(image, bounds);
    return bitmap.makeImage();
}

Ref<gfx::Image> filledSilhouette(const gfx::Image& image, gfx::Color color, double scale)
{
    auto size = image.size();
    auto context = gfx::BitmapContext::create(size, rendererScale(scale));
    if (!context.hasValue())
        return nullptr;
    auto& bitmap = *context.value();
    gfx::Rect bounds { { 0, 0 }, size };
    bitmap.context().setFillColor(color);
    bitmap.context().fillRect(bounds);
    // DestinationIn keeps the fill in proportion to the image's alpha and takes none of its
    // colours, so the fill must be there first.
    bitmap.context().drawImage(image, bounds, gfx::BlendMode::DestinationIn, 1);
    return bitmap.makeImage();
}

Ref<gfx::Image> drawBlended(const gfx::Image& image, gfx::Color color, bool drawImageOnTop, int angleCount,
    int ringCount, double width, double scale)
{
    // std::signbit also catches a negative zero.
    double w = std::signbit(width) || std::isnan(width) ? 0 : width;
    auto size = image.size();
    double drawScale = rendererScale(scale);
    auto silhouette = filledSilhouette(image, color, drawScale);
    auto context = gfx::BitmapContext::create({ size.width + 2 * w, size.height + 2 * w }, drawScale);
    if (!context.hasValue())
        return nullptr;
    auto& bitmap = *context.value();
    auto& graphics = bitmap.context();
    gfx::Point centre { bitmap.size().width / 2, bitmap.size().height / 2 };
    auto rectCentredAt = [&](double x, double y) {
        return gfx::Rect { { x - size.width / 2, y - size.height / 2 }, size };
    };

    // Eight angles step by 45 degrees; two rings with a width of 6 stamp at distances 3 and 6. The
    // guards avoid a division by zero, and with a count below 1 the loops do not stamp.
    double angleStep = angleCount < 1 ? 360 : 360.0 / angleCount;
    double radialStep = ringCount < 1 ? w : w / ringCount;
    // Without a silhouette the stamps are skipped, but the image can still be drawn on the canvas.
    if (silhouette) {
        for (int i = 0; i < angleCount; ++i) {
            double angle = angleStep * i * std::numbers::pi / 180;
            for (int j = 1; j <= ringCount; ++j) {
                double distance = radialStep * j;
                // Each stamp goes behind what is drawn already.
                graphics.drawImage(*silhouette,
                    rectCentredAt(centre.x + std::cos(angle) * distance, centre.y + std::sin(angle) * distance),
                    gfx::BlendMode::DestinationOver, 1);
            }
        }
    }
    if (drawImageOnTop)
        graphics.drawImage(image, rectCentredAt(centre.x, centre.y), gfx::BlendMode::Normal, 1);
    return bitmap.makeImage();
}

} // namespace photoedit
