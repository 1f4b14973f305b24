/*
 * Draws a frosted backdrop by copying the pixels already painted under the view, shrinking them,
 * blurring the small copy and painting it back with a translucent tint on top. Each draw() makes
 * the copy anew through blurredBackdrop(), which gives nothing when the target is not an image
 * surface, the transform rotates, skews or flips, or no pixels overlap; the tint is then painted
 * alone. What lies beneath must therefore be drawn before this view. The content view is a subview
 * kept at the size of the bounds.
 */
#include "platform/ui/controls/VisualEffectView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/TraitCollection.h"

namespace ui {

namespace {

    // The backdrop is blurred at a lower resolution, where the radius is about this many pixels: the result is
    // the same to the eye and costs a fraction.
    constexpr double kWorkingRadius = 4;

    // Looked up at each draw, so Regular and Prominent pick their tint from the interface style of
    // that moment. Regular has the same values as Dark or Light; the other three ignore the
    // interface style. The alpha decides how much of the blur shows through: 0.45 leaves 55% of
    // it, 0.82 only 18%.
    gfx::Color tintFor(BlurStyle style)
    {
        bool dark = TraitCollection::currentStyle() == InterfaceStyle::Dark;
        switch (style) {
        case BlurStyle::ExtraLight:
            return gfx::Color::fromWhite(0.97, 0.7);
        case BlurStyle::Light:
            return gfx::Color::fromWhite(1, 0.45);
        case BlurStyle::Dark:
            return gfx::Color::fromWhite(0.11, 0.73);
        case BlurStyle::Regular:
            return dark ? gfx::Color::fromWhite(0.11, 0.73) : gfx::Color::fromWhite(1, 0.45);
        case BlurStyle::Prominent:
            return dark ? gfx::Color::fromWhite(0.05, 0.82) : gfx::Color::fromWhite(0.97, 0.82);
        }
        return gfx::Color::clear();
    }

    // One pass of a box blur of `radius` pixels along rows (or columns), edges clamped.
    void boxBlurPass(std::vector<uint32_t>& pixels, int width, int height, int radius, bool horizontal)
    {
        int lines = horizontal ? height : width;
        int length = horizontal ? width : height;
        int step = horizontal ? 1 : width;
        // Holds the untouched source of one line, because the results are written back in place
        // and later windows still need the old values.
        std::vector<uint32_t> line(size_t(length), 0);
        int window = 2 * radius + 1;
        for (int l = 0; l < lines; ++l) {
            uint32_t* start = pixels.data() + (horizontal ? size_t(l) * size_t(width) : size_t(l));
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = start[size_t(i) * size_t(step)];
            int sums[4] = { 0, 0, 0, 0 };
            auto channel = [](uint32_t p, int c) { return int((p >> (8 * c)) & 0xff); };
            auto at = [&](int i) { return line[size_t(std::clamp(i, 0, length - 1))]; };
            // Fills the window around pixel 0. Indices before the start clamp to the first pixel,
            // so with radius 2 that pixel is counted three times, for -2, -1 and 0.
            for (int i = -radius; i <= radius; ++i) {
                for (int c = 0; c < 4; ++c)
                    sums[c] += channel(at(i), c);
            }
            // Slides the window instead of summing it again, so the cost does not grow with the
            // radius. With radius 2, going from pixel 10 to 11 adds pixel 13 and drops pixel 8.
            // The sum always covers `window` samples, so the quotient stays within a byte.
            for (int i = 0; i < length; ++i) {
                uint32_t out = 0;
                for (int c = 0; c < 4; ++c)
                    out |= uint32_t(sums[c] / window) << (8 * c);
                start[size_t(i) * size_t(step)] = out;
                for (int c = 0; c < 4; ++c)
                    sums[c] += channel(at(i + radius + 1), c) - channel(at(i - radius), c);
            }
        }
    }

    struct Backdrop {
        Ref<gfx::Image> image;
        // Where the image goes, in user space.
        gfx::Rect rect;
    };

    // A blurred copy of the pixels already drawn under `rect` (user space), or none when they cannot be read.
    std::optional<Backdrop> blurredBackdrop(gfx::GraphicsContext& context, gfx::Rect rect)
    {
        cairo_t* cr = context.cairo();
        cairo_surface_t* target = cairo_get_group_target(cr);
        if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
            return std::nullopt;
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        // Cairo's xx, yx, xy, yy become a, b, c, d in that order, so b and c hold the rotation and
        // skew tested next.
        gfx::AffineTransform toDevice { matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0 };
        // Only scales and translations keep the rectangle a rectangle in pixels.
        if (std::abs(toDevice.b) > 1e-9 || std::abs(toDevice.c) > 1e-9 || toDevice.a <= 0 || toDevice.d <= 0)
            return std::nullopt;
        auto toUser = toDevice.inverted();
        if (!toUser)
            return std::nullopt;
        // A target such as a group may start away from the device origin; adding its offset turns
        // device coordinates into positions in its pixel grid.
        double offsetX = 0;
        double offsetY = 0;
        cairo_surface_get_device_offset(target, &offsetX, &offsetY);
        gfx::Rect device = rect.applying(toDevice).offsetBy(offsetX, offsetY);
        gfx::Rect surface { 0, 0, double(cairo_image_surface_get_width(target)),
            double(cairo_image_surface_get_height(target)) };
        // Rounding to whole pixels can step past the surface again, hence the second intersection.
        gfx::Rect pixels = device.intersection(surface).integral().intersection(surface);
        if (pixels.isNull() || pixels.isEmpty())
            return std::nullopt;
        // The radius is in points and is scaled to pixels here. At scale 2 it is 40 pixels, so
        // shrink is 10 and a 750 pixel wide area is worked on at 75. Small scales never enlarge:
        // shrink stays at least 1.
        double radius = VisualEffectView::kBlurRadius * toDevice.a;
        double shrink = std::max(1.0, radius / kWorkingRadius);
        int width = std::max(1, int(std::ceil(pixels.width() / shrink)));
        int height = std::max(1, int(std::ceil(pixels.height() / shrink)));

        cairo_surface_flush(target);
        cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* smallCr = cairo_create(small);
        // Uses the rounded size rather than 1 / shrink, so the whole area fills the small surface
        // exactly: 101 pixels at shrink 10 become 11, a scale of 11/101.
        cairo_scale(smallCr, double(width) / pixels.width(), double(height) / pixels.height());
        cairo_set_source_surface(smallCr, target, -pixels.minX(), -pixels.minY());
        cairo_pattern_set_filter(cairo_get_source(smallCr), CAIRO_FILTER_GOOD);
        // Repeats the border pixels where the filter samples beyond the source, which would
        // otherwise mix in transparency and fade the edges.
        cairo_pattern_set_extend(cairo_get_source(smallCr), CAIRO_EXTEND_PAD);
        cairo_paint(smallCr);
        cairo_destroy(smallCr);
        cairo_surface_flush(small);

        int stride = cairo_image_surface_get_stride(small);
        unsigned char* data = cairo_image_surface_get_data(small);
        // Rows are copied one at a time because the surface's stride need not equal width * 4,
        // while the blur expects tightly packed rows.
        std::vector<uint32_t> buffer(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(
                buffer.data() + size_t(y) * size_t(width), data + size_t(y) * size_t(stride), size_t(width) * 4);
        // Three box passes come close to a Gaussian.
        int passRadius = std::max(1, int(std::lround(radius / shrink / 2)));
        // At scale 2 the radius of 40 over a shrink of 10 gives 4, halved to a pass radius of 2, a
        // window of 5 pixels. A row pass followed by a column pass equals one square box.
        for (int pass = 0; pass < 3; ++pass) {
            boxBlurPass(buffer, width, height, passRadius, true);
            boxBlurPass(buffer, width, height, passRadius, false);
        }
        for (int y = 0; y < height; ++y)
            std::memcpy(
                data + size_t(y) * size_t(stride), buffer.data() + size_t(y) * size_t(width), size_t(width) * 4);
        // Cairo must be told that the pixels were changed behind its back before the surface is
        // used as a source.
        cairo_surface_mark_dirty(small);
        // The rectangle comes from the rounded pixels, not from `rect`, so the image lands where
        // it was read; draw() clips what sticks out.
        return Backdrop { gfx::Image::adoptSurface(small, 1), pixels.offsetBy(-offsetX, -offsetY).applying(*toUser) };
    }

} // namespace

Ref<VisualEffectView> VisualEffectView::create(std::optional<BlurStyle> effect, gfx::Rect frame)
{
    return base::makeRef<VisualEffectView>(effect, frame);
}

VisualEffectView::VisualEffectView(std::optional<BlurStyle> effect, gfx::Rect frame)
    : View(frame)
    , m_contentView(View::create({ { 0, 0 }, frame.size }))
    , m_effect(effect)
{
    m_contentView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    addSubview(m_contentView);
}

void VisualEffectView::setEffect(std::optional<BlurStyle> effect)
{
    m_effect = effect;
    setNeedsDisplay();
}

void VisualEffectView::layoutSubviews()
{
    // Sets the frame at every layout, so a frame given to the content view from outside does not
    // last.
    m_contentView->setFrame({ { 0, 0 }, bounds().size });
}

void VisualEffectView::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    if (!m_effect)
        return;
    gfx::Rect rect = bounds();
    if (auto backdrop = blurredBackdrop(context, rect)) {
        // Limits the clip and the interpolation quality to the image; both are restored before the
        // tint is filled.
        gfx::GraphicsStateSaver saver(context);
        context.clipToRect(rect);
        context.setInterpolationQuality(gfx::InterpolationQuality::High);
        context.drawImage(*backdrop->image, backdrop->rect);
    }
    context.setFillColor(tintFor(*m_effect));
    context.fillRect(rect);
}

} // namespace ui
