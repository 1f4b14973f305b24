/*
 * Shared helpers for painting glyphs with Cairo: wrapping a drawing callback in the context's
 * effects, setting colours, stroking outlines, detecting colour fonts and slicing glyph strings.
 */
#include "platform/text/detail/GlyphDrawing.h"

#include <cstring>

#include <hb-ot.h>

#include "platform/gfx/GraphicsContext.h"

namespace text::detail {

void drawWithContextState(gfx::GraphicsContext& context, const std::function<void(cairo_t*)>& draw)
{
    bool needsLayer
        = context.alpha() < 1 || context.shadow().color.alpha > 0 || context.blendMode() != gfx::BlendMode::Normal;
    if (needsLayer)
        context.beginTransparencyLayer();
    // Fetched after the layer is opened, so the callback draws on the target current at that
    // point. Cairo's save does not cover the path, so any leftover one is cleared separately.
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    draw(cr);
    cairo_restore(cr);
    if (needsLayer)
        context.endTransparencyLayer();
}

void setSourceColor(cairo_t* cr, gfx::Color color)
{
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
}

bool hasColorGlyphs(PangoFont* font)
{
    hb_font_t* hbFont = pango_font_get_hb_font(font);
    if (!hbFont)
        return false;
    hb_face_t* face = hb_font_get_face(hbFont);
    return hb_ot_color_has_png(face) || hb_ot_color_has_layers(face) || hb_ot_color_has_svg(face);
}

// The caller owns the copy and must free it. Cluster offsets are copied unchanged, so they still
// count from the start of the original item, not from the first copied glyph.
PangoGlyphString* copyGlyphs(const PangoGlyphString* glyphs, int start, int count)
{
    PangoGlyphString* copy = pango_glyph_string_new();
    pango_glyph_string_set_size(copy, count);
    std::memcpy(copy->glyphs, glyphs->glyphs + start, sizeof(PangoGlyphInfo) * static_cast<size_t>(count));
    std::memcpy(copy->log_clusters, glyphs->log_clusters + start, sizeof(int) * static_cast<size_t>(count));
    return copy;
}

void strokeCurrentPath(cairo_t* cr, gfx::Color color, double lineWidth)
{
    setSourceColor(cr, color);
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

} // namespace text::detail
