/*
 * Turns a hue and saturation disc into a colour wheel and maps between points and colours. Layout
 * asks a shared cache for a disc of the current pixel size, computed in parallel on a miss, then
 * fits it to the image view and its circular mask. Reading a colour goes two ways: points on the
 * rim are solved from their angle, inner points are rendered out of the image view, so a layout
 * must have run first. The cache has no lock, so its callers must stay on one thread.
 */
#include "controls/ColorWheelView.h"

#include <cmath>
#include <list>
#include <numbers>
#include <vector>

#include "platform/base/ThreadPool.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/window/Screen.h"

namespace controls {

namespace {

    constexpr double kTwoPi = 2 * std::numbers::pi;
    // Enough for a phone and a pad wheel at once; each entry of a 150-point wheel at scale 3 is 800 KB.
    constexpr size_t kCachedDiscs = 4;

    struct CachedDisc {
        int pixelRadius;
        double scale;
        Ref<gfx::Image> image;
    };

    std::list<CachedDisc>& discCache()
    {
        static std::list<CachedDisc> cache;
        return cache;
    }

    inline uint8_t channel(double value)
    {
        return uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    }

} // namespace

Ref<gfx::Image> makeColorWheelDisc(int pixelRadius, double scale)
{
    if (pixelRadius <= 0)
        return nullptr;
    int side = pixelRadius * 2;
    // The buffer starts as zeros, so the pixels skipped below stay fully transparent.
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4, 0);
    double radius = pixelRadius;
    // Each range writes only its own rows, so the workers need no lock on the shared buffer. The
    // buffer is read after this call, which must therefore return only once every row is done.
    base::parallelFor(size_t(side), 16, [&](size_t begin, size_t end) {
        for (size_t row = begin; row < end; ++row) {
            // Measuring from pixel centres keeps the disc symmetric: with radius 2 the offsets are
            // -1.5, -0.5, 0.5 and 1.5.
            double dy = double(row) + 0.5 - radius;
            uint8_t* out = pixels.data() + row * size_t(side) * 4;
            for (int column = 0; column < side; ++column, out += 4) {
                double dx = double(column) + 0.5 - radius;
                double distance = std::sqrt(dx * dx + dy * dy);
                if (distance > radius)
                    continue;
                // Rows grow downwards, so dy is negated to make hue grow counter-clockwise.
                // Straight up gives 0.25; straight down gives -0.25, which wraps to 0.75.
                double hue = std::atan2(-dy, dx) / kTwoPi;
                if (hue < 0)
                    hue += 1;
                double saturation = distance / radius;
                // HSV to RGB at value 1.
                double h6 = hue * 6;
                // A tiny negative hue can round to exactly 1 after the wrap, giving 6 here; the
                // remainder folds it back to sector 0. Hue 0.25 at full saturation gives sector 1
                // and f 0.5, hence red 0.5, green 1, blue 0.
                int sector = int(h6) % 6;
                double f = h6 - std::floor(h6);
                double p = 1 - saturation;
                double q = 1 - saturation * f;
                double t = 1 - saturation * (1 - f);
                double r = 1, g = 1, b = 1;
                switch (sector) {
                case 0:
                    r = 1, g = t, b = p;
                    break;
                case 1:
                    r = q, g = 1, b = p;
                    break;
                case 2:
                    r = p, g = 1, b = t;
                    break;
                case 3:
                    r = p, g = q, b = 1;
                    break;
                case 4:
                    r = t, g = p, b = 1;
                    break;
                default:
                    r = 1, g = p, b = q;
                    break;
                }
                out[0] = channel(r);
                out[1] = channel(g);
                out[2] = channel(b);
                out[3] = 255;
            }
        }
    });
    auto image
        = gfx::Image::fromRGBA(pixels.data(), { side, side }, size_t(side) * 4, gfx::AlphaFormat::Straight, scale);
    return image.hasValue() ? image.value() : nullptr;
}

Ref<gfx::Image> colorWheelDisc(int pixelRadius, double scale)
{
    auto& cache = discCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->pixelRadius == pixelRadius && it->scale == scale) {
            // Moving the hit to the front keeps the list in order of use, so the entry dropped
            // from the back is the one unused for longest.
            cache.splice(cache.begin(), cache, it);
            return cache.front().image;
        }
    }
    auto image = makeColorWheelDisc(pixelRadius, scale);
    if (!image)
        return nullptr;
    cache.push_front({ pixelRadius, scale, image });
    if (cache.size() > kCachedDiscs)
        cache.pop_back();
    return image;
}

void clearColorWheelDiscCacheForTesting()
{
    discCache().clear();
}

Ref<ColorWheelView> ColorWheelView::create(gfx::Rect frame)
{
    return base::makeRef<ColorWheelView>(frame);
}

ColorWheelView::ColorWheelView(gfx::Rect frame)
    : ui::View(frame)
    , m_imageView(ui::ImageView::create(gfx::Rect {}))
    , m_imageViewMask(ui::View::create())
{
    setBackgroundColor(gfx::Color::clear());
    setupImageView();
}

void ColorWheelView::setupImageView()
{
    m_imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    m_imageViewMask->setBackgroundColor(gfx::Color::black());
    addSubview(m_imageView);
}

double ColorWheelView::wheelRadius() const
{
    return std::max(bounds().size.width, bounds().size.height) / 2;
}

gfx::Point ColorWheelView::wheelCentre() const
{
    return { bounds().midX(), bounds().midY() };
}

// The inverse of the disc's mapping. Hue 0.25 at saturation 1 lands straight above the centre,
// because y is subtracted.
gfx::Point ColorWheelView::pointForColor(const gfx::Color& color) const
{
    auto hsb = color.hsb();
    auto centre = wheelCentre();
    double r = wheelRadius();
    return { centre.x + hsb.saturation * r * std::cos(kTwoPi * hsb.hue),
        centre.y - hsb.saturation * r * std::sin(kTwoPi * hsb.hue) };
}

bool ColorWheelView::containsWheelPoint(gfx::Point point) const
{
    // Growing the bounds by a point keeps points right on the edge from being rejected; the
    // distance test then sets the circular limit.
    auto grown = bounds().insetBy(-1, -1);
    auto centre = wheelCentre();
    double distance = std::hypot(point.x - centre.x, point.y - centre.y);
    return grown.contains(point) && distance <= wheelRadius() - layer().borderWidth();
}

bool ColorWheelView::isOnWheelRim(gfx::Point point) const
{
    auto centre = wheelCentre();
    return std::hypot(point.x - centre.x, point.y - centre.y) >= wheelRadius() - 1;
}

std::optional<gfx::Color> ColorWheelView::colorAtPoint(gfx::Point point) const
{
    if (!containsWheelPoint(point))
        return std::nullopt;
    auto centre = wheelCentre();
    if (isOnWheelRim(point)) {
        // Swapping the atan2 arguments measures the angle from straight down, and the three
        // quarter turns added bring it to the wheel's hue. Straight up gives pi, so 2.5 pi over 2
        // pi is 1.25, wrapped to 0.25.
        double hue
            = (std::atan2(point.x - centre.x, point.y - centre.y) + std::numbers::pi + std::numbers::pi / 2) / kTwoPi;
        if (hue > 1)
            hue -= 1;
        return gfx::Color::fromHSB(hue, 1, 1, 1);
    }
    auto context = gfx::BitmapContext::createWithPixels({ 1, 1 });
    if (!context.hasValue())
        return std::nullopt;
    auto inImageView = convertPointToView(point, m_imageView.get());
    auto& bitmap = *context.value();
    // Shifts the drawing so that the asked point falls on the bitmap's only pixel.
    bitmap.context().translate(-inImageView.x, -inImageView.y);
    m_imageView->layer().renderInContext(bitmap.context(), ui::RenderTarget::Picture);
    auto pixel = bitmap.readPixel(0, 0);
    return gfx::Color(pixel.r / 255.0, pixel.g / 255.0, pixel.b / 255.0, 1);
}

Ref<gfx::Image> ColorWheelView::makeWheelImage(double pixelRadius)
{
    return colorWheelDisc(int(std::lround(pixelRadius)), ui::Screen::main().scale());
}

void ColorWheelView::layoutSubviews()
{
    ui::View::layoutSubviews();
    double r = wheelRadius();
    layer().setCornerRadius(r);
    layer().setMasksToBounds(false);
    auto size = bounds().size;
    m_imageView->setFrame({ -1, -1, size.width + 2, size.height + 2 });
    // Without a disc the old picture stays.
    if (auto disc = makeWheelImage(ui::Screen::main().scale() * r))
        m_imageView->setImage(disc);
    // In the image view's own coordinates the wheel starts at 1,1: a 170-point wheel has a
    // 172-point image view and a 170-point mask with corner radius 85.
    auto maskFrame = m_imageView->bounds().insetBy(1, 1);
    m_imageViewMask->setFrame(maskFrame);
    m_imageViewMask->layer().setCornerRadius(maskFrame.size.width / 2);
    if (m_imageView->mask() != m_imageViewMask)
        m_imageView->setMask(m_imageViewMask);
}

} // namespace controls
