/*
 * Draws, strokes and traces single glyphs of a shaped run with Pango and cairo. Copies of a run
 * share one block of constant data, which the plain accessors read without a lock; methods that
 * use the Pango font hold detail::textLock() throughout. To draw, the chosen glyph is wrapped in a
 * temporary Pango string and placed at cairo's current point, which is first moved to the given
 * origin.
 */
#include "platform/text/GlyphRun.h"

#include <optional>

#include "platform/base/Assert.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/text/detail/GlyphDrawing.h"
#include "platform/text/detail/GlyphRunData.h"

namespace text {

namespace {

    // A one-glyph string whose origin is the glyph's own origin.
    PangoGlyphString* singleGlyph(const Glyph& glyph)
    {
        PangoGlyphString* string = pango_glyph_string_new();
        pango_glyph_string_set_size(string, 1);
        string->glyphs[0].glyph = glyph.id;
        // Zero offsets put the glyph exactly at cairo's current point; its position in the run
        // plays no part.
        string->glyphs[0].geometry = { detail::toPango(glyph.advance), 0, 0 };
        string->glyphs[0].attr.is_cluster_start = 1;
        string->log_clusters[0] = 0;
        return string;
    }

} // namespace

GlyphRun::GlyphRun(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
    // The other methods dereference the data unchecked, so a moved-from run, whose pointer is
    // null, must not be used.
    VANTOR_ASSERT(m_data && m_data->pangoFont);
}

const Font& GlyphRun::font() const
{
    return m_data->font;
}
const std::vector<Glyph>& GlyphRun::glyphs() const
{
    return m_data->glyphs;
}
TextRange GlyphRun::characterRange() const
{
    return m_data->range;
}

double GlyphRun::width() const
{
    double width = 0;
    for (auto& glyph : m_data->glyphs)
        width += glyph.advance;
    return width;
}

bool GlyphRun::hasColorGlyphs() const
{
    std::lock_guard lock(detail::textLock());
    return detail::hasColorGlyphs(m_data->pangoFont.get());
}

void GlyphRun::fillGlyph(gfx::GraphicsContext& context, size_t index, gfx::Point origin, gfx::Color color) const
{
    VANTOR_ASSERT(index < m_data->glyphs.size());
    std::lock_guard lock(detail::textLock());
    detail::drawWithContextState(context, [&](cairo_t* cr) {
        PangoGlyphString* string = singleGlyph(m_data->glyphs[index]);
        detail::setSourceColor(cr, color);
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_show_glyph_string(cr, m_data->pangoFont.get(), string);
        pango_glyph_string_free(string);
    });
}

void GlyphRun::strokeGlyph(
    gfx::GraphicsContext& context, size_t index, gfx::Point origin, gfx::Color color, double lineWidth) const
{
    VANTOR_ASSERT(index < m_data->glyphs.size());
    std::lock_guard lock(detail::textLock());
    // The colour test is on the font, so it holds for the whole run. The member hasColorGlyphs()
    // would take the lock already held here.
    if (lineWidth <= 0 || detail::hasColorGlyphs(m_data->pangoFont.get()))
        return;
    detail::drawWithContextState(context, [&](cairo_t* cr) {
        PangoGlyphString* string = singleGlyph(m_data->glyphs[index]);
        cairo_move_to(cr, origin.x, origin.y);
        pango_cairo_glyph_string_path(cr, m_data->pangoFont.get(), string);
        // The outline is already in cairo's current path, so the string can go before the stroke.
        pango_glyph_string_free(string);
        detail::strokeCurrentPath(cr, color, lineWidth);
    });
}

gfx::Path GlyphRun::glyphPath(size_t index, gfx::Point origin) const
{
    VANTOR_ASSERT(index < m_data->glyphs.size());
    std::lock_guard lock(detail::textLock());
    gfx::Path path;
    if (detail::hasColorGlyphs(m_data->pangoFont.get()))
        return path;
    // The surface only provides a cairo context: nothing is painted, and the path may reach beyond
    // its single pixel.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoGlyphString* string = singleGlyph(m_data->glyphs[index]);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_glyph_string_path(cr, m_data->pangoFont.get(), string);
    pango_glyph_string_free(string);
    cairo_path_t* cairoPath = cairo_copy_path(cr);
    // A move with nothing after it (the pen placed at the origin) is not part of the outline.
    std::optional<gfx::Point> pendingMove;
    auto flushMove = [&] {
        if (pendingMove)
            path.moveTo(*pendingMove);
        pendingMove.reset();
    };
    // An element's length counts its header and points (2 for a line, 4 for a curve, 1 for a
    // close), so the step lands on the next header.
    for (int i = 0; i < cairoPath->num_data; i += cairoPath->data[i].header.length) {
        const cairo_path_data_t* data = &cairoPath->data[i];
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            // Held back until a segment follows; a later move replaces it. Cairo adds a move after
            // a close, so move a, line b, close, move a becomes moveTo(a), lineTo(b),
            // closeSubpath().
            pendingMove = gfx::Point { data[1].point.x, data[1].point.y };
            break;
        case CAIRO_PATH_LINE_TO:
            flushMove();
            path.lineTo({ data[1].point.x, data[1].point.y });
            break;
        case CAIRO_PATH_CURVE_TO:
            flushMove();
            path.curveTo({ data[1].point.x, data[1].point.y }, { data[2].point.x, data[2].point.y },
                { data[3].point.x, data[3].point.y });
            break;
        case CAIRO_PATH_CLOSE_PATH:
            flushMove();
            path.closeSubpath();
            break;
        }
    }
    cairo_path_destroy(cairoPath);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

} // namespace text
