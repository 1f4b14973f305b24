/*
 * Paints a finished layout onto a cairo context, translated so that layout coordinates start at
 * the given origin. Backgrounds are filled per attribute run from the bands the layout reports.
 * Glyphs are walked per shaped item, cut into stretches that share one attribute run, then filled,
 * stroked or both. Drawing both must put backgrounds first, or they would cover the glyphs. Pango
 * and cairo work happens under the shared text lock, and the layout's stored lines are only read.
 */
#include "platform/text/TextLayout.h"

#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/text/detail/GlyphDrawing.h"
#include "platform/text/detail/TextLayoutImpl.h"

namespace text {

using detail::fromPango;

namespace {

    // Adds the underline to the current path without painting it, so the caller can fill it or
    // stroke it with the glyphs. Pango measures the position upwards from the baseline while y
    // grows downwards here, hence the subtraction: a position of -1.5 with the baseline at 20 puts
    // the top edge at 21.5.
    void addUnderline(cairo_t* cr, PangoFont* font, double x, double baseline, double width)
    {
        PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
        double position = fromPango(pango_font_metrics_get_underline_position(metrics));
        double thickness = fromPango(pango_font_metrics_get_underline_thickness(metrics));
        pango_font_metrics_unref(metrics);
        cairo_rectangle(cr, x, baseline - position, width, thickness);
    }

} // namespace

void TextLayout::drawBackgrounds(gfx::GraphicsContext& context, gfx::Point origin) const
{
    auto& impl = *m_impl;
    std::lock_guard lock(detail::textLock());
    detail::drawWithContextState(context, [&](cairo_t* cr) {
        cairo_translate(cr, origin.x, origin.y);
        for (auto& run : impl.string.runs()) {
            if (!run.attributes.backgroundColor)
                continue;
            // The bands of one run gather in a single path and are painted by one fill, which also
            // clears the path for the next run's colour.
            for (auto& band : impl.bands(run.range))
                cairo_rectangle(cr, band.minX(), band.minY(), band.width(), band.height());
            detail::setSourceColor(cr, *run.attributes.backgroundColor);
            cairo_fill(cr);
        }
    });
}

void TextLayout::drawGlyphs(
    gfx::GraphicsContext& context, gfx::Point origin, TextDrawingMode mode, double strokeWidth) const
{
    auto& impl = *m_impl;
    if (impl.lines.empty())
        return;
    std::lock_guard lock(detail::textLock());
    detail::drawWithContextState(context, [&](cairo_t* cr) {
        cairo_translate(cr, origin.x, origin.y);
        impl.forEachRun([&](size_t lineIndex, PangoGlyphItem* item, double x) {
            auto& placed = impl.placed[lineIndex];
            double baseline = impl.lines[lineIndex].baseline;
            PangoFont* font = item->item->analysis.font;
            bool colorGlyphs = detail::hasColorGlyphs(font);
            PangoGlyphString* glyphs = item->glyphs;
            // Glyphs are drawn in stretches that share one attribute run, so colours and strokes can change
            // inside one shaped item.
            int start = 0;
            while (start < glyphs->num_glyphs) {
                auto runIndexOf = [&](int glyph) {
                    // Pango's log_clusters are byte offsets from the start of the item, so the
                    // item's own offset is added before converting to a UTF-16 index.
                    return impl.runIndexAt(impl.utf16At(placed, item->item->offset + glyphs->log_clusters[glyph]));
                };
                size_t runIndex = runIndexOf(start);
                int end = start + 1;
                // Glyphs of one cluster share an offset, so a ligature is never split: it takes
                // the attributes of the run holding its first character.
                while (end < glyphs->num_glyphs && runIndexOf(end) == runIndex)
                    ++end;
                double pointSize = impl.requestedPointSize(placed, item);
                double stretchX = x + detail::glyphStringWidth(font, glyphs, pointSize, 0, start);
                PangoGlyphString* stretch = detail::copyGlyphs(glyphs, start, end - start);
                double stretchWidth = detail::glyphStringWidth(font, stretch, pointSize);
                // One branch is a temporary, so the conditional yields a copy whose life the
                // reference extends. With no runs, the index goes unused and default attributes
                // apply.
                const auto& attributes
                    = impl.string.runs().empty() ? TextAttributes {} : impl.string.runs()[runIndex].attributes;
                auto foreground = attributes.resolvedForegroundColor();
                bool underlined = attributes.underlineStyle == UnderlineStyle::Single;
                auto outline = [&](double width, gfx::Color color) {
                    if (colorGlyphs || width <= 0)
                        return;
                    cairo_new_path(cr);
                    cairo_move_to(cr, stretchX, baseline);
                    pango_cairo_glyph_string_path(cr, font, stretch);
                    // The underline joins the glyph outlines in one path, so it is stroked along
                    // with them.
                    if (underlined)
                        addUnderline(cr, font, stretchX, baseline, stretchWidth);
                    detail::strokeCurrentPath(cr, color, width);
                };
                if (mode == TextDrawingMode::Stroke) {
                    outline(strokeWidth, foreground);
                } else {
                    // The sign selects the painting: zero fills only, positive strokes only,
                    // negative fills and then strokes on top. The magnitude is a percentage of the
                    // font size, so -3 at 20 points fills and adds a 0.6 point stroke.
                    double percent = attributes.strokeWidth.value_or(0);
                    if (percent <= 0) {
                        detail::setSourceColor(cr, foreground);
                        cairo_move_to(cr, stretchX, baseline);
                        pango_cairo_show_glyph_string(cr, font, stretch);
                        // Drops the point set by the move above, so the underline starts from an
                        // empty path.
                        cairo_new_path(cr);
                        if (underlined) {
                            addUnderline(cr, font, stretchX, baseline, stretchWidth);
                            cairo_fill(cr);
                        }
                    }
                    if (percent != 0) {
                        double width = std::abs(percent) / 100 * attributes.resolvedFont().pointSize();
                        outline(width, attributes.strokeColor.value_or(foreground));
                    }
                }
                pango_glyph_string_free(stretch);
                start = end;
            }
        });
    });
}

void TextLayout::draw(gfx::GraphicsContext& context, gfx::Point origin) const
{
    drawBackgrounds(context, origin);
    drawGlyphs(context, origin);
}

} // namespace text
