/*
 * Renders new pictures from an image that was cropped, turned or mirrored. Both renderers redraw
 * the source upright, load a bitmap context with the transforms that carry upright points to
 * output points, and leave the painting to one bilinear cairo helper. The transform added last
 * acts on the picture first.
 */
#include "photoedit/crop/UIImageCropRotate.h"

#include <cairo.h>
#include <cmath>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"

namespace photoedit {

bool hasAlpha(const gfx::Image& image)
{
    return image.hasAlpha();
}

namespace {

    // Paints the upright image into (0, 0, its point size) of the current user space.
    void paintBilinear(cairo_t* cr, const gfx::Image& upright)
    {
        cairo_save(cr);
        // Surface pixels become points: at scale 2 an 800 pixel wide surface covers 400 units of
        // user space.
        cairo_scale(cr, 1 / upright.scale(), 1 / upright.scale());
        cairo_set_source_surface(cr, upright.heldSurface().get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_NONE);
        cairo_paint(cr);
        cairo_restore(cr);
    }

} // namespace

Ref<gfx::Image> croppedImageWithFrame(const gfx::Image& image, gfx::Rect frame, int angle, bool circularClip)
{
    bool opaque = !hasAlpha(image) && !circularClip;
    auto bitmap = gfx::BitmapContext::create(frame.size, image.scale(), opaque ? gfx::Opaque::Yes : gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    if (circularClip)
        context.clip(gfx::Path::ellipseIn({ 0, 0, frame.size.width, frame.size.height }));
    Ref<gfx::Image> upright = image.redrawnUpright();
    gfx::Size size = upright->size();
    context.translate(-frame.origin.x, -frame.origin.y);
    if (angle != 0) {
        // The straighten part turns about the centre of the quarter-turned picture, as on screen.
        int quarter = angle / 90 * 90;
        bool swapped = (quarter / 90) % 2 != 0;
        gfx::Size container = swapped ? gfx::Size { size.height, size.width } : size;
        // For a 400x300 image at 95 degrees, quarter is 90 and the container 300x400, so the
        // image's centre (200, 150) lands on (150, 200), less the frame's origin.
        context.translate(container.width / 2, container.height / 2);
        context.rotate(angle * 0.017453292519943295);
        context.translate(-size.width / 2, -size.height / 2);
    }
    context.drawCustom([&](cairo_t* cr) { paintBilinear(cr, *upright); });
    return bitmap.value()->makeImage();
}

gfx::AffineTransform quarterTurnsAndMirror(const gfx::AffineTransform& t)
{
    auto linear = gfx::AffineTransform { t.a, t.b, t.c, t.d, 0, 0 };
    // A mirrored transform is a mirror followed by a turn.
    bool mirrored = linear.determinant() < 0;
    auto mirror = gfx::AffineTransform::makeScale(-1, 1);
    // Mirroring twice cancels out, so putting the mirror in front of a mirrored matrix leaves a
    // pure turn whose angle atan2 can read.
    auto turn = mirrored ? mirror.concatenating(linear) : linear;
    // A uniform scale cancels inside atan2; a turn of 100 degrees gives 1.11 quarters and rounds
    // to 1.
    long quarters = std::lround(std::atan2(turn.b, turn.a) / (M_PI / 2));
    auto snapped = gfx::AffineTransform::makeRotation(double(quarters) * M_PI / 2);
    if (mirrored)
        snapped = mirror.concatenating(snapped);
    // The cosine of M_PI / 2 comes out tiny but not zero; rounding makes the entries exact, so
    // that isIdentity can match.
    return { std::round(snapped.a), std::round(snapped.b), std::round(snapped.c), std::round(snapped.d), 0, 0 };
}

Ref<gfx::Image> imageShownThrough(const Ref<gfx::Image>& image, const gfx::AffineTransform& transform)
{
    if (!image)
        return nullptr;
    auto linear = quarterTurnsAndMirror(transform);
    if (linear.isIdentity())
        return image;
    Ref<gfx::Image> upright = image->redrawnUpright();
    gfx::Size size = upright->size();
    gfx::Size turned = size.applying(linear);
    // A turned size can have negative sides: 400x300 through { 0, 1, -1, 0 } becomes -300x400,
    // shown as 300x400.
    gfx::Size shown { std::abs(turned.width), std::abs(turned.height) };
    auto opaque = hasAlpha(*upright) ? gfx::Opaque::No : gfx::Opaque::Yes;
    auto bitmap = gfx::BitmapContext::create(shown, upright->scale(), opaque);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    context.translate(shown.width / 2, shown.height / 2);
    context.concatCTM(linear);
    context.translate(-size.width / 2, -size.height / 2);
    context.drawCustom([&](cairo_t* cr) { paintBilinear(cr, *upright); });
    return bitmap.value()->makeImage();
}

} // namespace photoedit
