/*
 * These helpers translate drawing state into cairo's terms and carry it between contexts. Blend
 * modes become operators, with a separate test for those that also affect pixels outside the
 * shape, and colours and stroke settings are applied to a cairo_t. deviceClipRegion turns a
 * context's clip into a whole-pixel rectangle that can size a bitmap.
 */
#include "platform/gfx/detail/CairoHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/Image.h"

namespace gfx::detail {

cairo_operator_t cairoOperator(BlendMode mode)
{
    switch (mode) {
    case BlendMode::Normal:
        return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen:
        return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay:
        return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken:
        return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten:
        return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::ColorDodge:
        return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::ColorBurn:
        return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::SoftLight:
        return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::HardLight:
        return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Difference:
        return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Exclusion:
        return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::Hue:
        return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation:
        return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color:
        return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity:
        return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear:
        return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy:
        return CAIRO_OPERATOR_SOURCE;
    case BlendMode::SourceIn:
        return CAIRO_OPERATOR_IN;
    case BlendMode::SourceOut:
        return CAIRO_OPERATOR_OUT;
    case BlendMode::SourceAtop:
        return CAIRO_OPERATOR_ATOP;
    case BlendMode::DestinationOver:
        return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::DestinationIn:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::DestinationOut:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::DestinationAtop:
        return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::Xor:
        return CAIRO_OPERATOR_XOR;
    case BlendMode::PlusLighter:
        return CAIRO_OPERATOR_ADD;
    }
    // Reached only by a value matching no case above; it draws as Normal.
    return CAIRO_OPERATOR_OVER;
}

bool isUnboundedOperator(cairo_operator_t op)
{
    // CLEAR and SOURCE are absent because cairo bounds them by the shape's mask.
    return op == CAIRO_OPERATOR_IN || op == CAIRO_OPERATOR_OUT || op == CAIRO_OPERATOR_DEST_IN
        || op == CAIRO_OPERATOR_DEST_ATOP;
}

void setSourceColor(cairo_t* cr, Color color, double alpha)
{
    // Cairo takes colour components not yet multiplied by alpha, so `alpha` scales only the fourth
    // one.
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha * alpha);
}

// The matrix is not copied: line width and dash lengths are in user space, so they look the same
// only if both contexts have the same scale.
void copyDrawingSettings(cairo_t* to, cairo_t* from)
{
    cairo_set_line_width(to, cairo_get_line_width(from));
    cairo_set_line_cap(to, cairo_get_line_cap(from));
    cairo_set_line_join(to, cairo_get_line_join(from));
    cairo_set_miter_limit(to, cairo_get_miter_limit(from));
    int count = cairo_get_dash_count(from);
    std::vector<double> dashes(count);
    double offset = 0;
    if (count > 0)
        cairo_get_dash(from, dashes.data(), &offset);
    // A count of 0 turns dashing off, clearing any pattern `to` had before.
    cairo_set_dash(to, dashes.data(), count, offset);
    cairo_set_antialias(to, cairo_get_antialias(from));
    cairo_set_tolerance(to, cairo_get_tolerance(from));
    cairo_set_fill_rule(to, cairo_get_fill_rule(from));
}

std::optional<IntRect> deviceClipRegion(cairo_t* cr, double margin)
{
    double x1, y1, x2, y2;
    cairo_save(cr);
    // With the identity matrix the extents come out in device units; the save and restore around
    // it give the caller's matrix back.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double offsetX, offsetY, scaleX, scaleY;
        cairo_surface_get_device_offset(target, &offsetX, &offsetY);
        cairo_surface_get_device_scale(target, &scaleX, &scaleY);
        // The device offset is added to coordinates on their way to pixels, so the bitmap spans
        // -offset to size - offset: 100 pixels wide with offset -20 covers 20 to 120. With another
        // device scale the clip extents are used as they are.
        if (scaleX == 1 && scaleY == 1) {
            x1 = std::max(x1, -offsetX);
            y1 = std::max(y1, -offsetY);
            x2 = std::min(x2, cairo_image_surface_get_width(target) - offsetX);
            y2 = std::min(y2, cairo_image_surface_get_height(target) - offsetY);
        }
    }
    // Tested before the margin is added, which would otherwise give an empty clip a size.
    if (x2 <= x1 || y2 <= y1)
        return IntRect {};
    // Rounding outward keeps partly covered pixels: 10.2 to 19.5 with margin 2 becomes 8 to 22, a
    // width of 14.
    x1 = std::floor(x1 - margin);
    y1 = std::floor(y1 - margin);
    x2 = std::ceil(x2 + margin);
    y2 = std::ceil(y2 + margin);
    double width = x2 - x1, height = y2 - y1;
    // Checked while still in double, because converting a value outside int's range is undefined.
    if (width > kMaxImageDimension || height > kMaxImageDimension || width * height > double(kMaxImagePixels)
        || std::abs(x1) > 1e9 || std::abs(y1) > 1e9)
        return std::nullopt;
    return IntRect { int(x1), int(y1), int(width), int(height) };
}

} // namespace gfx::detail
